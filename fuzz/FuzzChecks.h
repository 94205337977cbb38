// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the fuzz targets hold the outputs to, written apart from the encoders and filters they
// check: decoders of the two stream encodings, readers of the escaped texts as each format's
// rules read them, and structural checks of whole files.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tracinor::fuzz {

using Bytes = std::vector<uint8_t>;

// Stops the run with a message: libFuzzer keeps the input that did it.
[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

inline void Check(bool holds, const std::string& what) {
    if (!holds) Fail(what);
}

// ---------------------------------------------------------------------------------------------
// Stream decoders

// LZWDecode as PDF defines it with the default early change: 9- to 12-bit codes, most significant
// bit first, 256 clears the table, 257 ends the data. Also requires what our encoder promises: the
// clear code first, the end code last, nothing but zero bits after it. Empty on a fault, with
// the reason in `why`.
inline std::optional<Bytes> LzwDecode(const Bytes& in, std::string& why) {
    size_t bitPos = 0;
    auto read = [&](int width, int& code) {
        if (bitPos + static_cast<size_t>(width) > in.size() * 8) return false;
        code = 0;
        for (int i = 0; i < width; ++i, ++bitPos)
            code = code << 1 | ((in[bitPos / 8] >> (7 - bitPos % 8)) & 1);
        return true;
    };
    std::vector<Bytes> table;
    int width = 9;
    auto reset = [&] {
        table.assign(258, {});
        for (int b = 0; b < 256; ++b)
            table[static_cast<size_t>(b)] = {static_cast<uint8_t>(b)};
        width = 9;
    };
    reset();
    Bytes out;
    int previous = -1;
    bool first = true;
    for (;;) {
        int code;
        if (!read(width, code)) {
            why = "no end-of-data code";
            return std::nullopt;
        }
        if (first && code != 256) {
            why = "the first code is not the clear code";
            return std::nullopt;
        }
        first = false;
        if (code == 256) {
            reset();
            previous = -1;
            continue;
        }
        if (code == 257) break;
        Bytes entry;
        if (code < static_cast<int>(table.size()) && (code < 256 || code > 257)) {
            entry = table[static_cast<size_t>(code)];
        } else if (code == static_cast<int>(table.size()) && previous >= 0) {
            entry = table[static_cast<size_t>(previous)];
            entry.push_back(entry.front());
        } else {
            why = "code " + std::to_string(code) + " not in the table";
            return std::nullopt;
        }
        if (previous >= 0 && table.size() < 4096) {
            Bytes added = table[static_cast<size_t>(previous)];
            added.push_back(entry.front());
            table.push_back(std::move(added));
            if (table.size() + 1 >= (size_t{1} << width) && width < 12) ++width;
        }
        out.insert(out.end(), entry.begin(), entry.end());
        previous = code;
    }
    // Padding: fewer than 8 bits, all zero.
    if (in.size() * 8 - bitPos >= 8) {
        why = "bytes after the end-of-data code";
        return std::nullopt;
    }
    for (; bitPos < in.size() * 8; ++bitPos)
        if ((in[bitPos / 8] >> (7 - bitPos % 8)) & 1) {
            why = "padding bits not zero";
            return std::nullopt;
        }
    return out;
}

// ASCII85Decode as PDF defines it, line breaks allowed between characters; also requires the
// "~>" end and nothing after it.
inline std::optional<Bytes> Ascii85Decode(const Bytes& in, std::string& why) {
    Bytes out;
    uint64_t value = 0;
    int count = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        const uint8_t c = in[i];
        if (c == '\r' || c == '\n') continue;
        if (c == '~') {
            if (i + 2 != in.size() || in[i + 1] != '>') {
                why = "the text does not end with ~>";
                return std::nullopt;
            }
            if (count == 1) {
                why = "a last group of one character";
                return std::nullopt;
            }
            if (count > 0) {
                for (int k = count; k < 5; ++k)
                    value = value * 85 + 84;
                for (int k = 0; k < count - 1; ++k)
                    out.push_back(static_cast<uint8_t>(value >> (24 - 8 * k)));
            }
            return out;
        }
        if (c == 'z' && count == 0) {
            out.insert(out.end(), 4, 0);
            continue;
        }
        if (c < '!' || c > 'u') {
            why = "character " + std::to_string(c) + " outside the base-85 digits";
            return std::nullopt;
        }
        value = value * 85 + (c - '!');
        if (++count == 5) {
            if (value > 0xFFFFFFFFu) {
                why = "a group above 2^32 - 1";
                return std::nullopt;
            }
            for (int k = 0; k < 4; ++k)
                out.push_back(static_cast<uint8_t>(value >> (24 - 8 * k)));
            value = 0;
            count = 0;
        }
    }
    why = "no ~> at the end";
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Escaped texts, read back by each format's rules

inline bool UndefinedInCp1252(uint8_t c) {
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// The text a reference names, or nothing; `text` starts after the "&".
inline std::optional<std::pair<std::string, size_t>> Reference(std::string_view text) {
    const size_t end = text.find(';');
    if (end == std::string_view::npos || end == 0) return std::nullopt;
    return std::pair{std::string(text.substr(0, end)), end + 1};
}

// XML text content or attribute value: no markup character, no byte XML 1.0 or the declared
// Windows-1252 decoder rejects, and no raw tab or line end (which a parser normalises); the
// references decoded.
inline std::optional<std::string> ReadXmlText(std::string_view escaped, std::string& why) {
    std::string out;
    for (size_t i = 0; i < escaped.size(); ++i) {
        const auto c = static_cast<uint8_t>(escaped[i]);
        if (c == '<' || c == '>' || c == '"' || c == '\'' || c < 0x20 || UndefinedInCp1252(c)) {
            why = "raw byte " + std::to_string(c);
            return std::nullopt;
        }
        if (c != '&') {
            out += static_cast<char>(c);
            continue;
        }
        const auto reference = Reference(escaped.substr(i + 1));
        if (!reference) {
            why = "a lone &";
            return std::nullopt;
        }
        const std::string& name = reference->first;
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "apos")
            out += '\'';
        else if (name == "quot")
            out += '"';
        else if (name.size() > 1 && name[0] == '#' &&
                 name.find_first_not_of("0123456789", 1) == std::string::npos && name.size() <= 4) {
            const int code = std::atoi(name.c_str() + 1);
            // Characters of XML 1.0 that stand for one Windows-1252 byte.
            if (code != 9 && code != 10 && code != 13 &&
                !UndefinedInCp1252(static_cast<uint8_t>(code))) {
                why = "reference &" + name + ";";
                return std::nullopt;
            }
            out += static_cast<char>(code);
        } else {
            why = "reference &" + name + ";";
            return std::nullopt;
        }
        i += reference->second;
    }
    return out;
}

// HTML text (blanks as &nbsp; when `blanksAsNbsp`): no markup character, no control character
// (a parse error), no raw tab or line end; the references decoded.
inline std::optional<std::string> ReadHtmlText(std::string_view escaped, bool blanksAsNbsp,
                                               std::string& why) {
    std::string out;
    for (size_t i = 0; i < escaped.size(); ++i) {
        const auto c = static_cast<uint8_t>(escaped[i]);
        if (c == '<' || c == '>' || c < 0x20 || c == 0x7F || UndefinedInCp1252(c) ||
            (blanksAsNbsp && c == ' ')) {
            why = "raw byte " + std::to_string(c);
            return std::nullopt;
        }
        if (c != '&') {
            out += static_cast<char>(c);
            continue;
        }
        const auto reference = Reference(escaped.substr(i + 1));
        if (!reference) {
            why = "a lone &";
            return std::nullopt;
        }
        const std::string& name = reference->first;
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "nbsp" && blanksAsNbsp)
            out += ' ';
        else if (name == "#9")
            out += '\t';
        else if (name == "#10")
            out += '\n';
        else if (name == "#13")
            out += '\r';
        else {
            why = "reference &" + name + ";";
            return std::nullopt;
        }
        i += reference->second;
    }
    return out;
}

// A PDF literal string: `text` from just after its "(" ; the bytes it stands for and the length
// read up to and including its ")". Raw line ends read as a line feed, as a reader does.
inline std::optional<std::pair<std::string, size_t>> ReadPdfString(std::string_view text,
                                                                   std::string& why) {
    std::string out;
    int depth = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            if (++i == text.size()) break;
            const char e = text[i];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case '(':
            case ')':
            case '\\':
                out += e;
                break;
            case '\r':
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
                break;
            case '\n':
                break;
            default:
                if (e >= '0' && e <= '7') {
                    int value = e - '0';
                    for (int k = 0;
                         k < 2 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7';
                         ++k)
                        value = value * 8 + (text[++i] - '0');
                    out += static_cast<char>(value);
                } else {
                    out += e; // an unknown escape: the backslash is ignored
                }
            }
            continue;
        }
        if (c == '(') ++depth;
        if (c == ')' && --depth == 0) return std::pair{out, i + 1};
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += '\n';
            continue;
        }
        out += c;
    }
    why = "unterminated string";
    return std::nullopt;
}

// An RTF run's text as a reader takes it: escaped "\", "{" and "}", "\'hh" the byte hh, "\line"
// a line break, "\tab" a tab, a control word's delimiting blank dropped; raw braces, control
// bytes (which a reader would take as groups or skip) and bytes above 0x7F (an RTF file is 7-bit
// text) are faults here.
inline std::optional<std::string> ReadRtfText(std::string_view escaped, std::string& why) {
    std::string out;
    for (size_t i = 0; i < escaped.size(); ++i) {
        const auto c = static_cast<uint8_t>(escaped[i]);
        if (c == '{' || c == '}' || c < 0x20 || c >= 0x80) {
            why = "raw byte " + std::to_string(c);
            return std::nullopt;
        }
        if (c != '\\') {
            out += static_cast<char>(c);
            continue;
        }
        if (++i == escaped.size()) {
            why = "a lone backslash at the end";
            return std::nullopt;
        }
        const char e = escaped[i];
        if (e == '\\' || e == '{' || e == '}') {
            out += e;
            continue;
        }
        if (e == '\'') { // "\'hh": the byte of two hexadecimal digits
            const std::string_view digits = escaped.substr(i + 1, 2);
            if (digits.size() != 2 || !std::isxdigit(static_cast<unsigned char>(digits[0])) ||
                !std::isxdigit(static_cast<unsigned char>(digits[1]))) {
                why = "a hexadecimal escape cut short";
                return std::nullopt;
            }
            out += static_cast<char>(std::stoi(std::string(digits), nullptr, 16));
            i += 2;
            continue;
        }
        size_t end = i;
        while (end < escaped.size() && std::isalpha(static_cast<unsigned char>(escaped[end])))
            ++end;
        const std::string_view word = escaped.substr(i, end - i);
        if (word == "line")
            out += '\n';
        else if (word == "tab")
            out += '\t';
        else {
            why = "control word \\" + std::string(word);
            return std::nullopt;
        }
        i = end < escaped.size() && escaped[end] == ' ' ? end : end - 1;
    }
    return out;
}

// A CSV field between double quotes, quotes inside doubled.
inline std::optional<std::string> ReadCsvField(std::string_view field, std::string& why) {
    if (field.size() < 2 || field.front() != '"' || field.back() != '"') {
        why = "field not between quotes";
        return std::nullopt;
    }
    std::string out;
    for (size_t i = 1; i + 1 < field.size(); ++i) {
        if (field[i] == '"') {
            if (i + 2 >= field.size() || field[i + 1] != '"') {
                why = "a lone quote inside the field";
                return std::nullopt;
            }
            ++i;
        }
        out += field[i];
    }
    return out;
}

} // namespace tracinor::fuzz
