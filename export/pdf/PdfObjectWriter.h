// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numbered objects of a PDF document, written to an output sink: object numbers are handed
// out before the objects are written, each object's byte position is recorded under its number
// when it begins, and the cross-reference table and trailer are written from that record.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/OutputSink.h"

namespace tracinor {

// "N 0 R": a reference to object N.
std::string PdfRef(long number);

class PdfObjectWriter {
public:
    // Writes to `out`, whose byte count (counted from its first byte) gives the offsets.
    explicit PdfObjectWriter(OutputSink& out);

    // The number of one more object: 1, 2, 3 ... in the order they are asked for.
    long NewObject();

    // Begins object `number`: records its offset and writes "N 0 obj". Raises Error when the
    // number was not handed out, the object was begun before, or another object is not ended.
    void Begin(long number);
    // Ends the object begun last: "endobj".
    void End();

    // A whole object: Begin, the lines, End.
    void Object(long number, const std::vector<std::string>& lines);

    // Lines inside an object, or between objects (the header).
    void Line(std::string_view line);
    void Lines(const std::vector<std::string>& lines);

    // Records that object `number` begins `offset` bytes from the output's first byte: an
    // object whose bytes were made elsewhere and reach the output by other means, such as whole
    // objects written at once (Write) or copied in. Raises Error as Begin does.
    void Placed(long number, uint64_t offset);
    // Bytes written as they are: whole objects, or lines with their line ends.
    void Write(std::string_view bytes);

    // The cross-reference table of every object handed out, by number, and the trailer naming
    // the catalog `root` and the document information `info`, then "startxref" and "%%EOF".
    // Raises Error when an object was not written or is not ended.
    void Finish(long root, long info);

    // The offset of object `number`: the byte position at which it begins.
    uint64_t Offset(long number) const;

private:
    static constexpr uint64_t kNotWritten = UINT64_MAX;

    OutputSink& out_;
    std::vector<uint64_t> offsets_; // by object number, from 1
    bool inObject_ = false;
};

} // namespace tracinor
