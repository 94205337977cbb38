// SPDX-License-Identifier: GPL-3.0-or-later
// The base-85 encoder, fed any bytes: its text, read by a decoder of PDF's ASCII85Decode
// written apart from it, gives the input back; its lines hold at most 205 characters.
#include <cstddef>
#include <cstdint>

#include "FuzzChecks.h"
#include "export/codecs/Encoders.h"

using namespace tracinor;
using namespace tracinor::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ByteStream input(data, data + size);
    ByteStream encoded{'x'}; // emptied by the encoder
    Ascii85Encode(input, encoded);
    std::string why;
    const std::optional<Bytes> decoded = Ascii85Decode(encoded, why);
    Check(decoded.has_value(), "base-85 text: " + why);
    Check(*decoded == input, "base-85 text does not decode to its input");
    size_t column = 0;
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '\r') {
            Check(i + 1 < encoded.size() && encoded[i + 1] == '\n', "a CR without its LF");
            column = 0;
            ++i;
            continue;
        }
        Check(encoded[i] != '\n', "a LF without its CR");
        Check(++column <= 205, "a line longer than 205 characters");
    }
    return 0;
}
