// SPDX-License-Identifier: GPL-3.0-or-later
// The kept font list's file, fed any bytes: read as it is, and once more with the sum its last
// line must hold, so that the reading goes past the sum. A list read back is written again as
// the very bytes it was read from: the file has one way of writing each list.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzChecks.h"
#include "platform/FontListCache.h"

using namespace tracinor;
using namespace tracinor::fuzz;

namespace {

// The input with the sum line the file's format ends in (FNV-1a, 64 bits, of what comes before).
std::string Summed(const std::string& body) {
    uint64_t sum = 0xcbf29ce484222325u;
    for (const char c : body) {
        sum ^= static_cast<unsigned char>(c);
        sum *= 0x100000001b3u;
    }
    char line[24];
    std::snprintf(line, sizeof line, "E %016llx\n", static_cast<unsigned long long>(sum));
    return body + line;
}

void CheckRead(const std::string& bytes) {
    if (const std::optional<fonts::FontList> list = fonts::Decoded(bytes))
        Check(fonts::Encoded(*list) == bytes, "a list read back is not written as it was read");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckRead(bytes);
    CheckRead(Summed(bytes));
    return 0;
}
