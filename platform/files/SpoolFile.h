// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bytes a writer must keep until it can place them, kept on the disk rather than in memory: an
// unnamed temporary file (O_TMPFILE) in the folder of the file the bytes are for, so that the
// space it takes is on the file system the file itself needs, and nothing of it is ever left
// behind, whatever ends the process. A file system that cannot create an unnamed file gives
// one of the system's temporary folder (tmpfile), unnamed as well.
#include <cstdint>
#include <string>
#include <string_view>

namespace tracinor {

class OutputSink;

class SpoolFile {
public:
    // `path` names the file the bytes are for: its folder holds the spool, and its errors name
    // it. Nothing is created before the first byte is written.
    explicit SpoolFile(std::string path);
    ~SpoolFile();
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;

    // Raise FileError "Cannot write file \"<path>\". <reason>" when the spool cannot be created,
    // written or read back.
    void Write(std::string_view bytes);
    uint64_t Size() const { return size_; } // bytes written so far
    // Writes every byte written so far, in their order, to `sink`.
    void CopyTo(OutputSink& sink);

private:
    void Flush();
    [[noreturn]] void Fail(int error);

    std::string path_;
    std::string buffer_;
    int fd_ = -1;
    uint64_t size_ = 0;
};

} // namespace tracinor
