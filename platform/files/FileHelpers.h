// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small file-system helpers the output file and the batch share (platform/files/OutputFile.cpp,
// platform/files/OutputBatch.cpp); not for the other layers.
#include <string>

#include <sys/types.h>

namespace tracinor::file_helpers {

// "Cannot write file \"<path>\". <the error's text>"
std::string WriteError(const std::string& path, int error);

// The folder of a path: "." for a bare name, "/" for a name in the root.
std::string FolderOf(const std::string& path);

// Syncs a folder, which makes the renames into it durable. 0, or the error; a folder that
// cannot be opened, or a file system that does not sync folders, leaves it to the system.
int SyncFolder(const std::string& name);

// The file a path names once its symbolic links are followed, every one on the way, as opening it
// would follow them; a link to a file that does not exist yet names that file. A link is
// followed only where the kernel's link protection lets it be: not in a sticky folder that
// anyone may write when the link's owner is neither the process's user nor the folder's
// owner (EACCES), whether the system turns that protection on or not, since the program and
// not the kernel follows it. 0, or the error.
int FollowLinks(const std::string& path, std::string& target);

// The permission bits a file gets that is created in `folder` with mode 0666: those of the
// folder's default ACL when it has one (the umask does not apply then), else 0666 less the
// umask.
mode_t CreatedFileMode(const std::string& folder);

// The process's umask as it was at the first call, which PrepareProcess makes before any thread
// starts; reading it never changes it. Any thread.
mode_t ProcessUmask();

// Gives the file open on `to` the access ACL and the user extended attributes of the file
// `from` (a path without links), so that replacing it keeps who may read and write it. The
// ACL is set also when `to` inherited one of its folder's default ACL and `from` has none.
// What the file system does not hold is left alone. 0, or the error.
int CopyAccessAndAttributes(const std::string& from, int to);

// How a file was renamed over its target by Place.
enum class Placed {
    kFinal,     // a plain rename: the old file is gone
    kExchanged, // the old file now lies under the temporary name, until kept or put back
    kCreated,   // there was no old file
};

// Renames the temporary file `temp` over `target` so that PutBack can undo it: the old file is
// exchanged with the new one (it stays under the temporary name), or the target is created
// anew; a file system that cannot exchange files gets a plain rename. 0, or the error, the
// target then unchanged.
int Place(const std::string& temp, const std::string& target, Placed& placed);
// Undoes Place: the old file back under the target's name (none for kCreated), the new one
// under the temporary name again. Nothing for kFinal. 0, or the error.
int PutBack(const std::string& temp, const std::string& target, Placed placed);
// Ends Place for good: removes the old file (kExchanged) from under the temporary name.
void Keep(const std::string& temp, Placed placed);

} // namespace tracinor::file_helpers
