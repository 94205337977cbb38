// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CodePages.h"

#include "platform/Errors.h"

#include <array>
#include <cerrno>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include <iconv.h>

namespace tracinor {

namespace {

// Code pages 0 and 1 are the two defaults a caller may name: Windows-1252 and 850.
int ActualCodePage(int codePage) {
    if (codePage == 0) return 1252;
    if (codePage == 1) return 850;
    return codePage;
}

std::string IconvName(int codePage) {
    if (codePage == 65001) return "UTF-8";
    return "CP" + std::to_string(codePage);
}

bool IsMultiByte(int codePage) {
    switch (codePage) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1361:
    case 65001:
        return true;
    default:
        return false;
    }
}

class Converter {
public:
    explicit Converter(int codePage) : codePage_(codePage) {
        handle_ = ::iconv_open("UTF-32LE", IconvName(codePage).c_str());
        if (handle_ == reinterpret_cast<iconv_t>(-1) && errno == ENOMEM) throw std::bad_alloc();
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw CodePageError("Unknown code page " + std::to_string(codePage));
    }
    ~Converter() { ::iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The whole text, or false when a byte sequence is invalid or incomplete.
    bool Convert(const std::string& bytes, std::u32string& out) {
        ::iconv(handle_, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        std::vector<char> buffer(bytes.size() * 4 + 16);
        char* in = const_cast<char*>(bytes.data()); // iconv does not write through it
        size_t inLeft = bytes.size();
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        if (::iconv(handle_, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return false;
        // Flush a character some converters hold back waiting for a combining mark.
        if (::iconv(handle_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return false;
        const size_t produced = buffer.size() - outLeft;
        out.clear();
        for (size_t i = 0; i + 3 < produced; i += 4) {
            const auto* b = reinterpret_cast<const unsigned char*>(buffer.data() + i);
            out.push_back(static_cast<char32_t>(b[0] | b[1] << 8 | b[2] << 16 |
                                                static_cast<uint32_t>(b[3]) << 24));
        }
        return true;
    }

    int CodePage() const { return codePage_; }

private:
    int codePage_;
    iconv_t handle_;
};

// A single-byte code page as a table, each byte converted alone. A byte the code page leaves
// undefined maps to the character of the same value (0x81 to U+0081), so no byte is lost.
using ByteTable = std::array<char32_t, 256>;

const ByteTable& SingleByteTable(int codePage) {
    static std::map<int, ByteTable> tables;
    static std::mutex guard; // saves on several threads ask at once
    std::lock_guard<std::mutex> lock(guard);
    auto found = tables.find(codePage);
    if (found != tables.end()) return found->second;
    Converter converter(codePage);
    ByteTable table;
    std::u32string one;
    for (size_t byte = 0; byte < 256; ++byte) {
        const std::string text(1, static_cast<char>(byte));
        table[byte] =
            converter.Convert(text, one) && one.size() == 1 ? one[0] : static_cast<char32_t>(byte);
    }
    return tables.emplace(codePage, table).first->second;
}

// Windows-1252 codes 0x80 to 0x9F; the five it leaves undefined keep their C1 value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Cp1252ToUnicode(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : byte;
}

int UnicodeToCp1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return static_cast<int>(c);
    if (c == 0x202F) return 0xA0; // narrow no-break space, as French locales write the thousands
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c) return 0x80 + i;
    return -1;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Reads one UTF-8 character at `i`, advancing it; an invalid sequence gives -1 and skips a byte.
long NextUtf8(const std::string& text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    size_t length = 0;
    char32_t c = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 3;
        c = lead & 0x07;
    } else {
        return -1;
    }
    if (i + length > text.size()) return -1;
    for (size_t k = 0; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return -1;
        c = c << 6 | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return -1;
    i += length;
    return static_cast<long>(c);
}

} // namespace

std::u32string ToUnicode(int codePage, const std::string& bytes) {
    const int actual = ActualCodePage(codePage);
    std::u32string result;
    if (actual == 1252) {
        for (char byte : bytes)
            result += Cp1252ToUnicode(static_cast<unsigned char>(byte));
        return result;
    }
    if (!IsMultiByte(actual)) {
        const ByteTable& table = SingleByteTable(actual);
        for (char byte : bytes)
            result += table[static_cast<unsigned char>(byte)];
        return result;
    }
    Converter converter(actual);
    if (!converter.Convert(bytes, result))
        throw CodePageError("The text is not valid in code page " + std::to_string(codePage));
    return result;
}

std::string Utf8FromCp1252(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char byte : bytes)
        AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(byte)));
    return out;
}

std::string Cp1252FromUtf8(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const long c = NextUtf8(utf8, i);
        const int byte = c < 0 ? -1 : UnicodeToCp1252(static_cast<char32_t>(c));
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

} // namespace tracinor
