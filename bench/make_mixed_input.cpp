// SPDX-License-Identifier: GPL-3.0-or-later
// make_mixed_input FILE: writes the 16 MiB of mixed input of the LZW benchmark into FILE, for
// timing `lzw_encode_file` and `compress` as whole processes on the same bytes.
#include <cstdio>

#include "MixedInput.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_mixed_input FILE\n");
        return 2;
    }
    const tracinor::bench::ByteStream bytes = tracinor::bench::MixedBytes();
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
