// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way an output file is written: into a temporary file beside the target, renamed over
// the target only when complete. An error, or destruction before the rename, removes the
// temporary file and leaves an existing target untouched.
//
// The target is the file the path names with its symbolic links followed: a link stays a link
// and the file it points to gets the new content, except a link the kernel's link protection
// would not follow (in a sticky folder anyone may write, owned by neither the process's user
// nor the folder's owner), which is refused. A replaced file keeps its permission bits, its ACL
// and user extended attributes, and its owner and group where the process may set them; a new
// file gets the permissions a plain creation in its folder gives (its default ACL, else the
// umask). The temporary file is named
// ".tracinor-XXXXXX" in the target's folder, whatever the length of the target's name; once
// RemoveTemporaryFilesOnSignals() has run, an interrupt, termination or hang-up signal removes
// the temporary files still open before the process ends (platform/files/TemporaryFiles.h).
//
// A file is either a lone file, which renames itself over its target, or a file of a batch save
// (platform/files/OutputBatch.h), named when the file is made: the batch syncs it and renames it
// when the save is published.
#include <cstdint>
#include <optional>
#include <string>

#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "platform/Errors.h"
#include "platform/files/OutputBatch.h"

namespace tracinor {

struct TemporaryFileEntry; // platform/files/TemporaryFiles.h

class OutputFile {
public:
    // Creates the temporary file in the target's folder, for a lone file when `save` is a lone
    // save (the default), else for that save of its batch. Raises FileError
    // "Cannot create file \"<path>\". <reason>" when that is impossible, when the target is a
    // folder or not a regular file, when the target exists and the process may not write it, and
    // when a link on the way may not be followed ("Permission denied"). Raises FileError
    // "Cannot create a temporary file in the folder \"<folder>\". <reason>" when the target may
    // be written but its folder refuses the temporary file.
    explicit OutputFile(const std::string& path, BatchSave save = {});
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Raises FileError "Cannot write file \"<path>\". <reason>" on a write error; the file is
    // then given up, and every later call raises that same error.
    void Write(const void* data, size_t size);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    uint64_t Size() const { return size_; } // bytes written so far

    // Completes the file, the target still untouched: writes out what is buffered, then for a
    // lone file syncs the temporary file to the disk and closes it; a batch file is handed to
    // its batch, which syncs it in the background and owns it from then on (raises
    // std::logic_error when its save has ended). Does nothing when already done.
    void Complete();
    // The last step, for both kinds: completes the file when that is not done yet; a lone file
    // then replaces its target (Replace), a batch file is left to its batch, which renames it
    // when its save is published. Raises FileError on failure; when the rename failed or did not
    // happen, the target is unchanged and the temporary file removed.
    void Commit();
    // A lone file's commit: renames the completed temporary file over the target, then syncs
    // the folder so that the new name is durable; completes the file first when that is not done
    // yet. Raises std::logic_error for a batch file, which only its batch renames.
    void Replace();
    // Commits files that belong together (an HTML page and its picture) as one: lone files are
    // completed, then renamed over their targets in order, each but the last keeping its old
    // file aside until the last is in place; when one cannot be renamed, those renamed before
    // get their old files back and its error is raised (a file system that cannot exchange
    // two files keeps the new ones). Batch files are committed in order: their batch renames a
    // save's files so.
    static void CommitTogether(const std::vector<OutputFile*>& files);
    // Gives up: removes the temporary file (also done by the destructor). A file handed to its
    // batch is the batch's: its save's end decides.
    void Abandon();

    const std::string& Path() const { return path_; }     // as given
    const std::string& Target() const { return target_; } // with the links followed
    bool InBatch() const { return save_.InBatch(); }
    bool Completed() const { return completed_; }
    bool Committed() const { return committed_; }

private:
    [[noreturn]] void Fail(int error);
    void Flush();
    // The temporary file just created gets the owner, ACL, attributes and mode of the file it
    // replaces (`existing`), or those of a file created in `folder`.
    void GiveAccess(bool replacing, const struct stat& existing, const std::string& folder);

    std::string path_;
    std::string target_;
    BatchSave save_;
    std::string tempPath_;
    TemporaryFileEntry* tempEntry_ = nullptr; // the temporary file's name in the clean-up list
    int fd_ = -1;
    std::string buffer_;
    std::optional<FileError> failure_; // the first error, raised again by every later call
    uint64_t size_ = 0;
    bool completed_ = false;
    bool committed_ = false;
};

// Makes the folder `path` names with the folders missing on the way to it, as `mkdir -p` does,
// and by the rule an output file follows links: a link the kernel's link protection would not
// follow (another user's, in a sticky folder anyone may write) is refused before anything is
// made (EACCES). A folder made gets mode 0777 less the umask, or its parent's default ACL.
// 0 when the folder is there, else the error (ENOTDIR when something else is in the way).
int CreateFolders(const std::string& path);

} // namespace tracinor
