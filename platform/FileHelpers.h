#pragma once
// Small file-system helpers the output file and the batch share (platform/OutputFile.cpp,
// platform/OutputBatch.cpp); not for the other layers.
#include <string>

namespace tracinor::file_helpers {

// "Cannot write file \"<path>\". <the error's text>"
std::string WriteError(const std::string& path, int error);

// The folder of a path: "." for a bare name, "/" for a name in the root.
std::string FolderOf(const std::string& path);

// Syncs a folder, which makes the renames into it durable. 0, or the error; a folder that
// cannot be opened, or a file system that does not sync folders, leaves it to the system.
int SyncFolder(const std::string& name);

// The file a path names once its symbolic links are followed, as opening it would follow
// them; a link to a file that does not exist yet names that file. 0, or the error.
int FollowLinks(const std::string& path, std::string& target);

} // namespace tracinor::file_helpers
