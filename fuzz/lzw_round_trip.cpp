// SPDX-License-Identifier: GPL-3.0-or-later
// The LZW encoder, fed any bytes: its code stream, read by a decoder of PDF's LZWDecode written
// apart from it, gives the input back.
#include <cstddef>
#include <cstdint>

#include "FuzzChecks.h"
#include "export/codecs/Encoders.h"

using namespace tracinor;
using namespace tracinor::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ByteStream input(data, data + size);
    ByteStream encoded;
    LzwEncode(input, encoded);
    std::string why;
    const std::optional<Bytes> decoded = LzwDecode(encoded, why);
    Check(decoded.has_value(), "LZW code stream: " + why);
    Check(*decoded == input, "LZW code stream does not decode to its input");
    return 0;
}
