// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CodePages.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>
#include <vector>

namespace tracinor {
namespace {

TEST(CodePages, ConvertsBytesOfEachCodePage) {
    struct Case {
        int codePage;
        std::string bytes;
        std::u32string expected;
    };
    // Bytes that 1252 and 1250 leave undefined, such as 0x81, become the character of the same
    // value and raise nothing. In the 932 row, three bytes give two characters: "A" is a single
    // byte, 0x82 0xA0 a pair.
    const std::vector<Case> cases = {
        {1252, "\x80", U"\u20AC"},
        {1252, "\xE9", U"\u00E9"},
        {1252, "\x81\x8D\x8F\x90\x9D", U"\u0081\u008D\u008F\u0090\u009D"},
        {0, "\x8A", U"\u0160"}, // the ANSI code page
        {850, "\x82", U"\u00E9"},
        {1250, "\x8A", U"\u0160"},
        {1250, "\x81", U"\u0081"},
        {1251, "\xC0", U"\u0410"},
        {1253, "\xC1", U"\u0391"},
        {874, "\xA1", U"\u0E01"},
        {932, "A\x82\xA0", U"A\u3042"},
        {936, "\xC4\xE3", U"\u4F60"},
        {950, "\xA4\xA4", U"\u4E2D"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToUnicode(c.codePage, c.bytes), c.expected) << "code page " << c.codePage;

    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        all += static_cast<char>(byte);
    // One character for each byte: none is dropped, joined to its neighbour or refused.
    EXPECT_EQ(ToUnicode(1252, all).size(), 255u);
    EXPECT_EQ(ToUnicode(1257, all).size(), 255u);
}

TEST(CodePages, UnknownCodePageOrInvalidTextRaises) {
    EXPECT_THROW(ToUnicode(12345, "abc"), CodePageError);
    EXPECT_THROW(ToUnicode(932, "\x82"), CodePageError); // a lead byte without its trail byte
}

// Every byte glibc's CP1252 defines converts the same way; the five it rejects keep their value.
TEST(CodePages, Cp1252AgreesWithIconv) {
    // The target comes first, then the source. Naming the byte order keeps iconv from writing a
    // byte order mark, which would fill the four bytes of output.
    iconv_t cd = iconv_open("UTF-32LE", "CP1252");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int byte = 0; byte < 256; ++byte) {
        char in[1] = {static_cast<char>(byte)};
        unsigned char out[4] = {};
        char* inPtr = in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = 1, outLeft = 4;
        const bool defined = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1);
        // Puts the little-endian bytes together: 0x80 yields AC 20 00 00, thus U+20AC. The fourth
        // byte is zero for any Unicode character.
        const char32_t expected =
            defined ? static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16) : byte;
        EXPECT_EQ(ToUnicode(1252, std::string(1, in[0])), std::u32string(1, expected))
            << "byte " << byte;
        EXPECT_EQ(defined,
                  byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 && byte != 0x9D);
    }
    iconv_close(cd);
}

TEST(CodePages, Utf8AndCp1252) {
    EXPECT_EQ(Utf8FromCp1252("Param\xE8tres"), "Paramètres");
    EXPECT_EQ(Cp1252FromUtf8("Paramètres"), "Param\xE8tres");
    EXPECT_EQ(Utf8FromCp1252("\x80 \x9C"), "€ œ");

    struct Case {
        std::string utf8;
        std::string expected;
    };
    // What has no equivalent becomes one question mark per character, so the four-byte sequence
    // gives one, while malformed input gives one per bad byte, so C0 AF gives two. Literals are
    // split after some escapes because a hex escape would swallow the digits or the "b" that
    // follow.
    const std::vector<Case> cases = {
        {"€ 12", "\x80 12"},
        {"1\u202F000", "1\xA0"
                       "000"}, // narrow no-break space
        {"1\u00A0000", "1\xA0"
                       "000"},
        {"日本", "??"},
        {"a\xFF"
         "b",
         "a?b"},                   // not UTF-8
        {"\xC3", "?"},             // cut short
        {"\xC0\xAF", "??"},        // overlong
        {"\xF0\x9F\x98\x80", "?"}, // outside the basic plane
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cp1252FromUtf8(c.utf8), c.expected) << c.utf8;

    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    // The round trip must restore all 256 values, the zero byte and the five undefined ones
    // included.
    EXPECT_EQ(Cp1252FromUtf8(Utf8FromCp1252(all)), all);
}

} // namespace
} // namespace tracinor
