// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where every export filter writes: a file, through the atomic output file, or memory. The sink
// counts the bytes written since it was opened and writes lines ended by carriage return and
// line feed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files/OutputFile.h"
#include "platform/files/OutputPlace.h"

namespace tracinor {

class OutputSink {
public:
    OutputSink();
    ~OutputSink();
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;

    // Opening gives up whatever the sink held before. A file is opened through the place the
    // save's files go to (raises FileError when its temporary twin cannot be created).
    void OpenFile(const std::string& path, const OutputPlace& place = LoneFiles());
    void OpenMemory();
    // A file for a non-empty path, memory for an empty one.
    void Open(const std::string& path, const OutputPlace& place = LoneFiles());

    // Raise FileError "File not open" when the sink is closed, and FileError when the file
    // cannot be written (the file is then given up).
    void Write(std::string_view bytes);
    void WriteLine(std::string_view line);

    // First step of Commit for a file: the temporary file is written out and synced, the target
    // not yet replaced (OutputFile::Complete). Nothing for memory. Raises FileError.
    void Complete();
    // Completes the output and closes the sink: the file is committed (a lone file replaces its
    // target, a batch file is left to its batch), memory keeps its bytes. Raises FileError when the
    // file cannot be completed; the target is then unchanged.
    void Commit();
    // Gives the output up and closes the sink: nothing of it is left behind.
    void Abandon();

    bool IsOpen() const { return open_; }
    // The file being written; null for memory and once closed.
    OutputFile* File() { return file_.get(); }
    uint64_t Size() const { return size_; } // bytes written since Open
    // The bytes of an in-memory output; empty for a file.
    const std::string& Memory() const { return memory_; }

private:
    std::unique_ptr<OutputFile> file_;
    std::string memory_;
    uint64_t size_ = 0;
    bool open_ = false;
};

} // namespace tracinor
