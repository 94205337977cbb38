// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/pdf/PdfObjectWriter.h"

#include "platform/Errors.h"

namespace tracinor {
namespace {

// "%-10.10d": ten digits with leading zeros.
std::string TenDigits(uint64_t number) {
    std::string digits = std::to_string(number);
    // Cross-reference entries have a fixed width, so that a reader can compute where entry N lies:
    // 1234 becomes "0000001234".
    if (digits.size() < 10) digits.insert(0, 10 - digits.size(), '0');
    return digits;
}

} // namespace

std::string PdfRef(long number) {
    return std::to_string(number) + " 0 R";
}

PdfObjectWriter::PdfObjectWriter(OutputSink& out) : out_(out) {}

long PdfObjectWriter::NewObject() {
    // The slot holds the marker until Placed fills it. The new size is the number, so object N
    // sits at index N - 1.
    offsets_.push_back(kNotWritten);
    return static_cast<long>(offsets_.size());
}

void PdfObjectWriter::Begin(long number) {
    // The offset is taken before "N 0 obj" is written, so it points at the object's first digit.
    // Placed must also run before inObject_ is set, since it throws while an object is open.
    Placed(number, out_.Size());
    inObject_ = true;
    out_.WriteLine(std::to_string(number) + " 0 obj");
}

void PdfObjectWriter::Placed(long number, uint64_t offset) {
    // All three checks come before the assignment, so a refused call leaves the recorded offsets
    // as they were.
    if (number < 1 || number > static_cast<long>(offsets_.size()))
        throw Error("PDF object " + std::to_string(number) + " was not numbered");
    if (offsets_[static_cast<size_t>(number - 1)] != kNotWritten)
        throw Error("PDF object " + std::to_string(number) + " is written twice");
    if (inObject_)
        throw Error("PDF object " + std::to_string(number) + " begins inside another object");
    offsets_[static_cast<size_t>(number - 1)] = offset;
}

void PdfObjectWriter::Write(std::string_view bytes) {
    // Records no offset: an object sent this way needs its own Placed call, or Finish throws.
    out_.Write(bytes);
}

void PdfObjectWriter::End() {
    if (!inObject_) throw Error("PDF object ended that was not begun");
    out_.WriteLine("endobj");
    inObject_ = false;
}

void PdfObjectWriter::Object(long number, const std::vector<std::string>& lines) {
    Begin(number);
    Lines(lines);
    End();
}

void PdfObjectWriter::Line(std::string_view line) {
    out_.WriteLine(line);
}

void PdfObjectWriter::Lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        out_.WriteLine(line);
}

void PdfObjectWriter::Finish(long root, long info) {
    if (inObject_) throw Error("PDF object not ended before the cross-reference table");
    // Each number handed out gets an in-use entry below, which needs a real offset.
    for (size_t i = 0; i < offsets_.size(); ++i)
        if (offsets_[i] == kNotWritten)
            throw Error("PDF object " + std::to_string(i + 1) + " is not written");

    // Taken before "xref" goes out, because startxref must give the position of that keyword.
    const uint64_t xref = out_.Size();
    // Three objects give "0 4" and /Size 4.
    const std::string size = std::to_string(offsets_.size() + 1); // with the free entry 0
    out_.WriteLine("xref");
    out_.WriteLine("0 " + size);
    out_.WriteLine("0000000000 65535 f");
    // Entries carry no object number; their order alone tells it.
    for (uint64_t offset : offsets_)
        out_.WriteLine(TenDigits(offset) + " 00000 n");
    out_.WriteLine("trailer");
    out_.WriteLine("<<");
    out_.WriteLine("/Size " + size);
    out_.WriteLine("/Root " + PdfRef(root));
    out_.WriteLine("/Info " + PdfRef(info));
    out_.WriteLine(">>");
    out_.WriteLine("startxref");
    out_.WriteLine(std::to_string(xref));
    out_.WriteLine("%%EOF");
}

uint64_t PdfObjectWriter::Offset(long number) const {
    // The range is tested first, so the index in the last test stays within the vector.
    if (number < 1 || number > static_cast<long>(offsets_.size()) ||
        offsets_[static_cast<size_t>(number - 1)] == kNotWritten)
        throw Error("PDF object " + std::to_string(number) + " is not written");
    return offsets_[static_cast<size_t>(number - 1)];
}

} // namespace tracinor
