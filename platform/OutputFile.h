#pragma once
// The one way an output file is written: into a temporary file beside the target, renamed over
// the target only when complete. An error, or destruction before the rename, removes the
// temporary file and leaves an existing target untouched.
//
// The target is the file the path names with its symbolic links followed: a link stays a link
// and the file it points to gets the new content. A replaced file keeps its permission bits,
// and its owner and group where the process may set them. The temporary file is named
// ".tracinor-XXXXXX" in the target's folder, whatever the length of the target's name; once
// RemoveTemporaryFilesOnSignals() has run, an interrupt, termination or hang-up signal removes
// the temporary files still open before the process ends.
#include <cstdint>
#include <string>
#include <string_view>

namespace tracinor {

class OutputFile {
public:
    // Creates the temporary file in the target's folder. Raises FileError
    // "Cannot create file \"<path>\". <reason>" when that is impossible, when the target is a
    // folder or not a regular file, and when the target exists and the process may not write it.
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Raises FileError "Cannot write file \"<path>\". <reason>" on a write error; the file is
    // then given up, and every later call raises that same error.
    void Write(const void* data, size_t size);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    uint64_t Size() const { return size_; } // bytes written so far

    // First step of the commit: writes what is buffered, syncs the temporary file to the disk and
    // closes it. The target is still untouched. Does nothing when already done.
    void Complete();
    // Second step: renames the completed temporary file over the target, then syncs the folder
    // so that the new name is durable. Completes the file first when that is not done yet.
    void Replace();
    // Both steps. Raises FileError on failure; when the rename failed or did not happen, the
    // target is unchanged and the temporary file removed.
    void Commit() { Replace(); }
    // Gives up: removes the temporary file (also done by the destructor).
    void Abandon();

    const std::string& Path() const { return path_; }     // as given
    const std::string& Target() const { return target_; } // with the links followed
    bool Completed() const { return completed_; }
    bool Committed() const { return committed_; }

private:
    [[noreturn]] void Fail(int error);
    void Flush();

    std::string path_;
    std::string target_;
    std::string tempPath_;
    int tempSlot_ = -1; // the temporary file's entry in the signal clean-up list
    int fd_ = -1;
    std::string buffer_;
    std::string failure_; // the first error, raised again by every later call
    uint64_t size_ = 0;
    bool completed_ = false;
    bool committed_ = false;
};

// Installs the handlers of SIGINT, SIGTERM and SIGHUP that remove every open output file's
// temporary file and then end the process by the signal's default action. A signal the process
// ignores stays ignored. Safe to call more than once.
void RemoveTemporaryFilesOnSignals();

} // namespace tracinor
