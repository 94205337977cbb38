// SPDX-License-Identifier: GPL-3.0-or-later
// LzwEncode: exact code streams, agreement with a plain start-list encoder, and decoding by an
// independent LZWDecode and by qpdf and poppler.
#include "export/codecs/Encoders.h"

#include <gtest/gtest.h>

#include "tests/pdf/PdfFixture.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tracinor {
namespace {

using namespace testing_pdf;

// The encoder as the table is described, step by step: a string table, start lists ordered by
// length, a look-ahead of up to the longest table string, and the input re-read after each match.
// Slow but plainly faithful; the trie encoder must produce the same bytes.
ByteStream StartListLzw(const ByteStream& input) {
    std::vector<ByteStream> table(4096);
    std::array<std::vector<std::pair<unsigned, size_t>>, 256> starts; // (code, length)
    unsigned next = 258;
    unsigned width = 9;
    size_t longest = 1;
    uint64_t pending = 0;
    unsigned count = 0;
    ByteStream out;

    auto write = [&](unsigned code) {
        pending = (pending << width) | code;
        count += width;
        while (count >= 8) {
            count -= 8;
            out.push_back(static_cast<uint8_t>(pending >> count));
        }
        if (code == 257 && count > 0) out.push_back(static_cast<uint8_t>(pending << (8 - count)));
    };
    auto reset = [&] {
        write(256);
        width = 9;
        for (unsigned b = 0; b < 256; ++b) {
            table[b] = {static_cast<uint8_t>(b)};
            starts[b] = {{b, 1}};
        }
        next = 258;
        longest = 1;
    };

    reset();
    size_t position = 0;
    for (;;) {
        const size_t remembered = position;
        const size_t take = std::min(longest, input.size() - position);
        const ByteStream look(input.begin() + position, input.begin() + position + take);
        position += take;
        if (look.empty()) {
            write(257);
            return out;
        }
        if (next == 4096) {
            reset();
        } else if (next > 258) {
            table[next - 1].push_back(look[0]);
        }
        auto& list = starts[look[0]];
        unsigned e = 4096;
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            const ByteStream& s = table[it->first];
            if (s.size() <= look.size() && std::equal(s.begin(), s.end(), look.begin())) {
                e = it->first;
                break;
            }
        }
        EXPECT_LT(e, 4096u);
        position = remembered + table[e].size();
        write(e);
        table[next] = table[e];
        const size_t length = table[e].size() + 1;
        list.emplace_back(next, length);
        for (size_t k = list.size() - 1; k > 0 && list[k - 1].second > length; --k)
            std::swap(list[k - 1], list[k]);
        longest = std::max(longest, length);
        ++next;
        if (next - 1 == 511 || next - 1 == 1023 || next - 1 == 2047) ++width;
    }
}

class BitReader {
public:
    explicit BitReader(const ByteStream& data) : data_(data) {}
    std::optional<unsigned> Read(unsigned width) {
        if (bit_ + width > data_.size() * 8) return std::nullopt;
        unsigned value = 0;
        for (unsigned k = 0; k < width; ++k, ++bit_)
            value = (value << 1) | ((data_[bit_ / 8] >> (7 - bit_ % 8)) & 1u);
        return value;
    }
    // True when only zero bits of the current byte remain.
    bool AtZeroPadding() {
        if (data_.size() != (bit_ + 7) / 8) return false;
        while (bit_ % 8 != 0)
            if (*Read(1) != 0) return false;
        return true;
    }

private:
    const ByteStream& data_;
    size_t bit_ = 0;
};

struct Decoded {
    bool ok = false;
    ByteStream bytes;
    std::vector<size_t> resets; // decoded length at each clear-table code after the first
    std::vector<size_t> ends;   // decoded length after each code of the first table
};

// LZWDecode as the PDF standard describes it, EarlyChange 1: the code width grows when the next
// free table slot + 1 reaches 512, 1024, 2048. The stream must begin with clear-table, end with
// end-of-data and be padded with zero bits to a whole byte.
Decoded IndependentLzwDecode(const ByteStream& data) {
    Decoded result;
    BitReader reader(data);
    std::vector<ByteStream> dict;
    int previous = -1; // the code before this one in the current table, -1 after a reset
    bool first = true;
    for (;;) {
        const size_t free = dict.size();
        const unsigned width = free + 1 >= 2048   ? 12
                               : free + 1 >= 1024 ? 11
                               : free + 1 >= 512  ? 10
                                                  : 9;
        const std::optional<unsigned> code = reader.Read(width);
        if (!code || (first && *code != 256)) return result;
        if (*code == 256) {
            if (!first) result.resets.push_back(result.bytes.size());
            first = false;
            dict.assign(258, {});
            for (unsigned b = 0; b < 256; ++b)
                dict[b] = {static_cast<uint8_t>(b)};
            previous = -1;
            continue;
        }
        if (*code == 257) {
            result.ok = reader.AtZeroPadding();
            return result;
        }
        ByteStream entry;
        if (*code < dict.size() && (*code < 256 || *code > 257)) {
            entry = dict[*code];
        } else if (*code == dict.size() && previous >= 0) {
            entry = dict[previous];
            entry.push_back(entry[0]);
        } else {
            return result;
        }
        if (previous >= 0) {
            if (dict.size() == 4096) return result;
            ByteStream added = dict[previous];
            added.push_back(entry[0]);
            dict.push_back(std::move(added));
        }
        result.bytes.insert(result.bytes.end(), entry.begin(), entry.end());
        if (result.resets.empty()) result.ends.push_back(result.bytes.size());
        previous = *code;
    }
}

ByteStream Encode(const ByteStream& input) {
    ByteStream out;
    LzwEncode(input, out);
    return out;
}

// Deterministic inputs of several kinds.
enum class Kind { Random, TwoLetters, Runs, RepeatedBlock, Words, SameByte, Picture };

ByteStream MakeInput(Kind kind, size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    ByteStream v;
    v.reserve(size);
    switch (kind) {
    case Kind::Random:
        while (v.size() < size)
            v.push_back(static_cast<uint8_t>(rng()));
        break;
    case Kind::TwoLetters:
        while (v.size() < size)
            v.push_back(rng() % 8 == 0 ? 'b' : 'a');
        break;
    case Kind::Runs:
        while (v.size() < size)
            v.insert(v.end(), 1 + rng() % 300, static_cast<uint8_t>(rng()));
        break;
    case Kind::RepeatedBlock: {
        ByteStream block(1 + rng() % 1500);
        for (auto& b : block)
            b = static_cast<uint8_t>(rng());
        while (v.size() < size)
            v.insert(v.end(), block.begin(), block.end());
        break;
    }
    case Kind::Words: {
        static const char* const words[] = {"ECG ", "onde ",   "P ",     "QRS ",  "intervalle ",
                                            "PR ",  "\xE2ge ", "ms\r\n", "0,12 ", "norme "};
        while (v.size() < size) {
            const std::string w = words[rng() % std::size(words)];
            v.insert(v.end(), w.begin(), w.end());
        }
        break;
    }
    case Kind::SameByte:
        v.assign(size, 0);
        break;
    case Kind::Picture:
        for (size_t i = 0; v.size() < size; ++i)
            v.push_back(static_cast<uint8_t>((i % 3 == 0) ? (i / 3) % 433 / 2 : (i / 1299) * 3));
        break;
    }
    v.resize(size);
    return v;
}

TEST(LzwEncode, ShortStreamsBitForBit) {
    // 9-bit codes, most significant bit first: 256 = 1 0000 0000, 257 = 1 0000 0001,
    // 0x41 = 0 0100 0001.
    //   empty: 100000000 100000001 + 000000                -> 80 40 40
    //   "A":   100000000 001000001 100000001 + 00000       -> 80 10 60 20
    //   "AA":  100000000 001000001 001000001 100000001 + 0 -> 80 10 48 30 10
    // The two-byte input creates entry 258 (and the one-byte input's end code follows it).
    const std::vector<std::pair<ByteStream, ByteStream>> cases = {
        {{}, {0x80, 0x40, 0x40}},
        {{0x41}, {0x80, 0x10, 0x60, 0x20}},
        {{0x41, 0x41}, {0x80, 0x10, 0x48, 0x30, 0x10}},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(Encode(input), expected);

    // The codes are appended to what the output already holds.
    ByteStream out = {0xAA};
    LzwEncode({}, out);
    EXPECT_EQ(out, (ByteStream{0xAA, 0x80, 0x40, 0x40}));
}

TEST(LzwEncode, FullTableWritesClearIn12BitsThenRestartsAt9) {
    const ByteStream input = MakeInput(Kind::Random, 20000, 7);
    const ByteStream out = Encode(input);
    BitReader reader(out);
    ASSERT_EQ(reader.Read(9), 256u);
    // Code k (from 1) follows the creation of entry 256 + k; its width is 10 once entry 511
    // exists, 11 from 1023, 12 from 2047. Entry 4095 is created after code 3838.
    for (unsigned k = 1; k <= 3838; ++k) {
        const unsigned created = 256 + k;
        const unsigned width = created >= 2047   ? 12
                               : created >= 1023 ? 11
                               : created >= 511  ? 10
                                                 : 9;
        const std::optional<unsigned> code = reader.Read(width);
        ASSERT_TRUE(code);
        ASSERT_TRUE(*code < 256 || (*code > 257 && *code <= created)) << "code " << k;
    }
    EXPECT_EQ(reader.Read(12), 256u);
    const std::optional<unsigned> first = reader.Read(9);
    ASSERT_TRUE(first);
    EXPECT_LT(*first, 256u);
    const Decoded decoded = IndependentLzwDecode(out);
    EXPECT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.bytes, input);
    EXPECT_GE(decoded.resets.size(), 3u);
}

TEST(LzwEncode, SameBytesAsStartListEncoderAndDecodesBack) {
    const Kind kinds[] = {Kind::Random, Kind::TwoLetters, Kind::Runs,   Kind::RepeatedBlock,
                          Kind::Words,  Kind::SameByte,   Kind::Picture};
    const size_t sizes[] = {0, 1, 2, 3, 7, 255, 256, 257, 1000, 4097, 20000, 65536, 300000};
    unsigned seed = 1;
    size_t resets = 0;
    for (const Kind kind : kinds) {
        for (const size_t size : sizes) {
            // The start-list search is slow on inputs of few byte values; keep those shorter.
            if (size > 65536 && (kind == Kind::TwoLetters || kind == Kind::Picture)) continue;
            const ByteStream input = MakeInput(kind, size, ++seed);
            const ByteStream out = Encode(input);
            ASSERT_EQ(out, StartListLzw(input))
                << "kind " << static_cast<int>(kind) << " size " << size;
            const Decoded decoded = IndependentLzwDecode(out);
            ASSERT_TRUE(decoded.ok);
            ASSERT_EQ(decoded.bytes, input);
            resets += decoded.resets.size();
        }
    }
    // Together the inputs fill the table many times over.
    EXPECT_GT(resets, 100u);
}

TEST(LzwEncode, InputsEndingAroundWidthChangesAndResets) {
    // Cut one input just before, at and after the ends of the codes that create entries 511,
    // 1023, 2047 and 4095, and around the first reset, so the last code, the end code and the
    // padding meet each width change and the reset.
    const ByteStream whole = MakeInput(Kind::Words, 60000, 99);
    const Decoded decoded = IndependentLzwDecode(Encode(whole));
    ASSERT_TRUE(decoded.ok);
    ASSERT_FALSE(decoded.resets.empty());
    ASSERT_GE(decoded.ends.size(), 3838u);
    std::vector<size_t> cuts;
    for (const size_t k : {253, 254, 255, 766, 767, 1790, 1791, 3837, 3838})
        for (const size_t end :
             {decoded.ends[k - 1] - 1, decoded.ends[k - 1], decoded.ends[k - 1] + 1})
            cuts.push_back(end);
    for (size_t d = 0; d < 7; ++d)
        cuts.push_back(decoded.resets.front() - 3 + d);
    for (const size_t length : cuts) {
        const ByteStream prefix(whole.begin(), whole.begin() + length);
        const ByteStream out = Encode(prefix);
        ASSERT_EQ(out, StartListLzw(prefix)) << "length " << length;
        const Decoded back = IndependentLzwDecode(out);
        ASSERT_TRUE(back.ok) << "length " << length;
        ASSERT_EQ(back.bytes, prefix);
    }
}

// Input given piece by piece gives the codes of the whole, wherever it is cut: pieces of one
// byte, of sizes that do not divide the input, empty pieces, and cuts at the width changes and
// the reset of the input above.
TEST(LzwEncoder, PiecesGiveTheCodesOfTheWhole) {
    const ByteStream whole = MakeInput(Kind::Words, 60000, 99);
    const ByteStream expected = Encode(whole);
    const Decoded decoded = IndependentLzwDecode(expected);
    ASSERT_TRUE(decoded.ok);
    ASSERT_FALSE(decoded.resets.empty());
    struct Case {
        const char* name;
        std::vector<size_t> pieces; // the sizes, repeated to the end of the input
    };
    const Case cases[] = {
        {"one byte", {1}},
        {"uneven", {0, 7, 4093, 1, 65536}},
        {"at the first width change", {decoded.ends[252], decoded.ends[253] - decoded.ends[252]}},
        {"at the reset", {decoded.resets.front(), 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteStream out;
        LzwEncoder encoder([&out](const uint8_t* bytes, size_t size) {
            EXPECT_LE(size, 8188u);
            out.insert(out.end(), bytes, bytes + size);
        });
        for (size_t at = 0, k = 0; at < whole.size(); ++k) {
            const size_t size = std::min(c.pieces[k % c.pieces.size()], whole.size() - at);
            encoder.Encode(whole.data() + at, size);
            at += size;
        }
        encoder.Finish();
        EXPECT_EQ(out, expected);
    }
    // No input at all: the clear code and the end code, as for empty input.
    ByteStream out;
    LzwEncoder empty(
        [&out](const uint8_t* bytes, size_t size) { out.insert(out.end(), bytes, bytes + size); });
    empty.Encode(nullptr, 0);
    empty.Finish();
    EXPECT_EQ(out, Encode({}));
}

// The encoder's table outlives a call: an encoding that its sink ends half-way, and one started
// from within another's sink, leave every later encoding as it would be on its own.
TEST(LzwEncode, EndedAndNestedEncodingsLeaveLaterOnesUnchanged) {
    const ByteStream words = MakeInput(Kind::Words, 60000, 5);
    const ByteStream random = MakeInput(Kind::Random, 30000, 6);
    const ByteStream expected = StartListLzw(words);
    struct Stop {};
    size_t blocks = 0;
    EXPECT_THROW(LzwEncode(words.data(), words.size(),
                           [&](const uint8_t*, size_t) {
                               if (++blocks == 2) throw Stop{};
                           }),
                 Stop);
    EXPECT_EQ(Encode(words), expected);

    ByteStream outer, inner;
    LzwEncode(random.data(), random.size(), [&](const uint8_t* bytes, size_t size) {
        if (inner.empty()) LzwEncode(words, inner);
        outer.insert(outer.end(), bytes, bytes + size);
    });
    EXPECT_EQ(inner, expected);
    EXPECT_EQ(outer, StartListLzw(random));
    EXPECT_EQ(Encode(words), expected);
}

// One page showing a 433 x 66 RGB picture whose samples are LZW-coded; the picture is object 4.
std::string PicturePdf(const ByteStream& coded) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 433 66] /Contents 5 0 R "
        "/Resources << /XObject << /Im1 4 0 R >> >> >>",
        "<< /Type /XObject /Subtype /Image /Width 433 /Height 66 /ColorSpace /DeviceRGB "
        "/BitsPerComponent 8 /Filter /LZWDecode /Length " +
            std::to_string(coded.size()) + " >>\nstream\n" +
            std::string(coded.begin(), coded.end()) + "\nendstream",
    };
    const std::string content = "q 433 0 0 66 0 0 cm /Im1 Do Q";
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
    return AssemblePdf(objects);
}

TEST(LzwEncode, PictureDecodesThroughQpdfAndPoppler) {
    ByteStream samples; // 433 x 66 RGB: gradients, a flat band and noisy rows
    std::mt19937 rng(5);
    for (unsigned y = 0; y < 66; ++y) {
        for (unsigned x = 0; x < 433; ++x) {
            const bool noisy = y % 11 == 3;
            samples.push_back(static_cast<uint8_t>(noisy ? rng() : x * 255 / 432));
            samples.push_back(static_cast<uint8_t>(noisy ? rng() : y * 255 / 65));
            samples.push_back(static_cast<uint8_t>(y >= 20 && y < 30 ? 200 : (x ^ y) & 0xF0));
        }
    }
    ASSERT_EQ(samples.size(), 85734u);

    const TempFolder folder;
    const auto pdf = folder / "picture.pdf";
    {
        std::ofstream out(pdf, std::ios::binary);
        out << PicturePdf(Encode(samples));
    }
    const auto qpdfOut = folder / "samples.bin";
    const CommandResult qpdf = RunCommand("qpdf --show-object=4 --filtered-stream-data '" +
                                          pdf.string() + "' > '" + qpdfOut.string() + "'");
    ASSERT_EQ(qpdf.status, 0) << qpdf.output;
    EXPECT_EQ(ReadBytes(qpdfOut), samples);

    // poppler's image extraction decodes the samples of the page's picture.
    const auto extracted = folder / "picture";
    const CommandResult pdfimages =
        RunCommand("pdfimages '" + pdf.string() + "' '" + extracted.string() + "'");
    ASSERT_EQ(pdfimages.status, 0) << pdfimages.output;
    const ByteStream image = ReadBytes(extracted.string() + "-000.ppm");
    const std::string header = "P6\n433 66\n255\n";
    ASSERT_GE(image.size(), header.size());
    EXPECT_EQ(std::string(image.begin(), image.begin() + header.size()), header);
    EXPECT_TRUE(
        std::equal(image.begin() + header.size(), image.end(), samples.begin(), samples.end()));
}

} // namespace
} // namespace tracinor
