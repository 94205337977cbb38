#pragma once
// The one way an output file is written: into a temporary file beside the target, renamed over
// the target only by Commit(). An error, or destruction without Commit(), removes the temporary
// file and leaves an existing target untouched.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tracinor {

class OutputFile {
public:
    // Creates the temporary file in the target's folder. Raises FileError
    // "Cannot create file \"<path>\". <reason>" when that is impossible.
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(const void* data, size_t size); // raises FileError on a write error
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    uint64_t Size() const { return size_; } // bytes written so far

    // Flushes, closes and renames the file over the target. Raises FileError on failure, in
    // which case the target is unchanged and the temporary file removed.
    void Commit();
    // Gives up: removes the temporary file (also done by the destructor).
    void Abandon();

    const std::string& Path() const { return path_; }
    bool Committed() const { return committed_; }

private:
    std::string path_;
    std::string tempPath_;
    std::FILE* file_ = nullptr;
    uint64_t size_ = 0;
    bool committed_ = false;
};

} // namespace tracinor
