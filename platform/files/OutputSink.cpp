// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/OutputSink.h"

#include "platform/Errors.h"

namespace tracinor {

// Sends bytes to one of two destinations behind one interface: file_ when it is set, otherwise
// memory_. The open_ flag gates both. Opening first abandons the earlier output, while Commit
// closes the sink but leaves the size and the memory bytes readable.
OutputSink::OutputSink() = default;
OutputSink::~OutputSink() = default;

void OutputSink::OpenFile(const std::string& path, const OutputPlace& place) {
    Abandon();
    file_ = place.OpenFile(path);
    open_ = true;
}

void OutputSink::OpenMemory() {
    Abandon();
    open_ = true;
}

void OutputSink::Open(const std::string& path, const OutputPlace& place) {
    if (path.empty())
        OpenMemory();
    else
        OpenFile(path, place);
}

void OutputSink::Write(std::string_view bytes) {
    if (!open_) throw FileError("File not open");
    if (file_)
        file_->Write(bytes);
    else
        memory_.append(bytes);
    size_ += bytes.size();
}

void OutputSink::WriteLine(std::string_view line) {
    Write(line);
    Write("\r\n");
}

void OutputSink::Complete() {
    if (open_ && file_) file_->Complete();
}

void OutputSink::Commit() {
    if (!open_) return;
    open_ = false;
    if (file_) {
        // Moved out first, so that the sink is already closed and File() null if Commit throws;
        // the local pointer then destroys the file.
        std::unique_ptr<OutputFile> file = std::move(file_);
        file->Commit();
    }
}

void OutputSink::Abandon() {
    if (file_) file_->Abandon();
    file_.reset();
    memory_.clear();
    size_ = 0;
    open_ = false;
}

} // namespace tracinor
