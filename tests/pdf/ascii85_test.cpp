// SPDX-License-Identifier: GPL-3.0-or-later
// Ascii85Encode: groups, the "z" group, short last groups, line breaks, and decoding by qpdf,
// alone and over an LZW code stream.
#include "export/codecs/Encoders.h"

#include <gtest/gtest.h>

#include "tests/pdf/PdfFixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tracinor {
namespace {

using namespace testing_pdf;

std::string Encode85(const ByteStream& input) {
    ByteStream out = {'x', 'y'}; // emptied first
    Ascii85Encode(input, out);
    return std::string(out.begin(), out.end());
}

ByteStream Bytes(const std::string& s) {
    return ByteStream(s.begin(), s.end());
}

std::string Repeat(const std::string& s, size_t times) {
    std::string r;
    while (times-- > 0)
        r += s;
    return r;
}

TEST(Ascii85Encode, Groups) {
    const std::vector<std::pair<ByteStream, std::string>> cases = {
        {{}, "~>"},
        {{0, 0, 0, 0}, "z~>"},
        {{0}, "!!~>"},
        {ByteStream(8, 0), "zz~>"},
        {{0, 0, 0}, "!!!!~>"}, // a short group of zeros is not "z"
        {{0, 0, 0, 0, 0}, "z!!~>"},
        {{0, 0, 0, 1}, "!!!!\"~>"},
        {Bytes("Man "), "9jqo^~>"},
        {Bytes("Man"), "9jqo~>"},
        {Bytes("sure."), "F*2M7/c~>"},
        {{0xFF, 0xFF, 0xFF, 0xFF}, "s8W-!~>"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(Encode85(input), expected);
}

TEST(Ascii85Encode, LineBreakOncePast200Columns) {
    // 50 groups of "Man " give 250 characters, broken after the 41st group (205 columns).
    EXPECT_EQ(Encode85(Bytes(Repeat("Man ", 50))),
              Repeat("9jqo^", 41) + "\r\n" + Repeat("9jqo^", 9) + "~>");
    // A "z" counts 5 columns; a break just before the end is kept before "~>".
    EXPECT_EQ(Encode85(ByteStream(41 * 4, 0)), Repeat("z", 41) + "\r\n~>");
    EXPECT_EQ(Encode85(ByteStream(42 * 4 + 1, 0)), Repeat("z", 41) + "\r\nz!!~>");
    // Exactly 200 columns stay on the line; a short last group counts its n + 1 characters.
    EXPECT_EQ(Encode85(Bytes(Repeat("Man ", 40))), Repeat("9jqo^", 40) + "~>");
    EXPECT_EQ(Encode85(Bytes(Repeat("Man ", 40) + "Man")), Repeat("9jqo^", 40) + "9jqo\r\n~>");
    // Two full lines.
    EXPECT_EQ(Encode85(Bytes(Repeat("Man ", 82))),
              Repeat("9jqo^", 41) + "\r\n" + Repeat("9jqo^", 41) + "\r\n~>");
}

// A one-page document whose objects 4, 5, ... are the given streams with their filters.
std::string StreamsPdf(const std::vector<std::pair<std::string, ByteStream>>& streams) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << >> >>",
    };
    for (const auto& [filter, data] : streams)
        objects.push_back("<< /Filter " + filter + " /Length " + std::to_string(data.size()) +
                          " >>\nstream\n" + std::string(data.begin(), data.end()) + "\nendstream");
    return AssemblePdf(objects);
}

TEST(Ascii85Encode, DecodesThroughQpdfAloneAndOverLzw) {
    std::mt19937 rng(3);
    ByteStream picture; // picture-like samples for the picture filter pair
    for (size_t i = 0; i < 85734; ++i)
        picture.push_back(static_cast<uint8_t>(i % 3 == 2 ? rng() % 4 : (i / 1299) * 3 + i % 7));
    std::vector<ByteStream> inputs = {picture};
    // Zero runs (the "z" groups) between random bytes, and every length of the last group.
    for (size_t size = 1001; size <= 1004; ++size) {
        ByteStream v;
        while (v.size() < size) {
            if (rng() % 2) {
                v.insert(v.end(), rng() % 24, 0);
            } else {
                v.push_back(static_cast<uint8_t>(rng()));
            }
        }
        v.resize(size);
        inputs.push_back(v);
    }

    std::vector<std::pair<std::string, ByteStream>> streams;
    ByteStream lzw;
    LzwEncode(picture, lzw);
    ByteStream text;
    Ascii85Encode(lzw, text);
    streams.emplace_back("[/ASCII85Decode /LZWDecode]", text);
    for (size_t i = 1; i < inputs.size(); ++i) {
        Ascii85Encode(inputs[i], text);
        EXPECT_NE(std::string(text.begin(), text.end()).find('z'), std::string::npos);
        streams.emplace_back("/ASCII85Decode", text);
    }

    const TempFolder folder;
    const auto pdf = folder / "streams.pdf";
    {
        std::ofstream out(pdf, std::ios::binary);
        out << StreamsPdf(streams);
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
        const auto decoded = folder / ("stream" + std::to_string(i) + ".bin");
        const CommandResult qpdf =
            RunCommand("qpdf --show-object=" + std::to_string(4 + i) + " --filtered-stream-data '" +
                       pdf.string() + "' > '" + decoded.string() + "'");
        ASSERT_EQ(qpdf.status, 0) << qpdf.output;
        EXPECT_EQ(ReadBytes(decoded), inputs[i]) << "stream " << i;
    }
}

} // namespace
} // namespace tracinor
