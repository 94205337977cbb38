// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Structural checks of whole saved files, one per format, as simple as finds a malformed file:
// each returns an empty text for a well-formed file, otherwise what is wrong.
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzChecks.h"
#include "export/sheet/XlsxPackage.h"

namespace tracinor::fuzz {

// Walks one complete output from memory and stops at the first breach of its format, so a message
// names that fault and not the ones after it. The checks share no state and can run in any order.
// Most read forward with an index that moves past each accepted piece; the PDF check instead
// starts near the end and follows offsets back into the file. The XML and HTML checks keep a stack
// of open element names, which must be empty at the end. Reading references and PDF strings is
// left to FuzzChecks.h, and unpacking a workbook to ReadXlsxPackage.
inline std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// CSV: records of quoted fields separated by commas, each ended by CR LF.
inline std::string CheckCsv(std::string_view file) {
    // Here i stands at the start of a record in the outer loop and at the start of a field in the
    // inner one. An empty file holds no records and passes.
    size_t i = 0;
    while (i < file.size()) {
        for (;;) {
            if (file[i] != '"') return "a field without its opening quote";
            // Finds the closing quote. A doubled quote is data, so both characters are stepped
            // over, and commas or line ends between the quotes count as data too. For "a""b" the
            // search passes the pair at 2 and 3 and stops at 5, which leaves i at 6.
            size_t end = i + 1;
            for (;; ++end) {
                if (end >= file.size()) return "a field without its closing quote";
                if (file[end] != '"') continue;
                if (end + 1 < file.size() && file[end + 1] == '"') {
                    ++end;
                    continue;
                }
                break;
            }
            i = end + 1;
            // CR LF is tested before the comma because it ends the record; a comma leads to
            // another field of the same record.
            if (file.substr(i, 2) == "\r\n") break;
            if (i >= file.size() || file[i] != ',')
                return "a field followed by neither , nor CR LF";
            ++i;
        }
        i += 2;
    }
    return "";
}

// Plain text: non-empty lines, each ended by CR LF, no other line end.
inline std::string CheckText(std::string_view file) {
    size_t start = 0;
    while (start < file.size()) {
        const size_t end = file.find("\r\n", start);
        if (end == std::string_view::npos) return "a last line without CR LF";
        if (end == start) return "an empty line";
        // The search above finds only the pair CR LF, so a CR or LF standing alone would pass as
        // part of the line. In "a\r\r\n" the pair is found at 2, and the CR left in "a\r" is the
        // fault.
        if (file.substr(start, end - start).find_first_of("\r\n") != std::string_view::npos)
            return "a line end inside a line";
        start = end + 2;
    }
    return "";
}

// RTF: one group from "{\rtf1" to the last brace, groups balanced, escapes complete, no control
// byte but the line ends, no byte above 0x7F.
inline std::string CheckRtf(std::string_view file) {
    if (file.substr(0, 6) != "{\\rtf1") return "no {\\rtf1 at the start";
    int depth = 0;
    for (size_t i = 0; i < file.size(); ++i) {
        const auto c = static_cast<uint8_t>(file[i]);
        if (c < 0x20 && c != '\r' && c != '\n') return "control byte " + std::to_string(c);
        if (c >= 0x80) return "byte " + std::to_string(c) + " of an 8-bit code page";
        if (c == '\\') {
            // Steps over the character after the backslash, so that an escaped brace does not
            // change the depth. For a control word this skips just its first letter; the rest
            // passes as ordinary characters.
            if (++i == file.size()) return "a backslash at the end";
            continue;
        }
        if (c == '{') ++depth;
        // The brace that brings the depth back to 0 ends the document, and exactly one CR LF must
        // follow it. A second group, or a file that stops at the brace, is refused.
        if (c == '}' && --depth == 0 && file.substr(i + 1) != "\r\n")
            return "bytes after the document's group";
        if (depth < 0) return "a closing brace without its group";
    }
    return depth == 0 ? "" : "a group left open";
}

// Excel 2007: a zip package whose every member inflates whole, to its checksum, its XML root
// closed; a sheet, shared strings and the document's properties among them.
inline std::string CheckXlsx(std::string_view file) {
    std::string fault;
    const std::vector<tracinor::TXlsxMember> members = tracinor::ReadXlsxPackage(file, fault);
    if (!fault.empty()) return fault;
    // Names are compared whole and with case, so a member stored under another folder or spelling
    // does not count.
    for (const char* name : {"xl/worksheets/sheet1.xml", "xl/workbook.xml", "docProps/core.xml"}) {
        bool found = false;
        for (const tracinor::TXlsxMember& member : members)
            found = found || member.Name == name;
        if (!found) return std::string("no member ") + name;
    }
    return "";
}

// Excel: a chain of records (identifier, length, data) from a beginning-of-file record to an
// end-of-file record at the last byte; each label's length as its record says.
inline std::string CheckXls(std::string_view file) {
    // Reads a 16-bit value with its low byte first: 09 08 gives 0x0809. The casts keep bytes from
    // 0x80 up from turning negative. The caller must know that at + 1 lies inside the file.
    auto word = [&](size_t at) {
        return static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8;
    };
    size_t at = 0;
    int last = -1;
    bool first = true;
    while (at < file.size()) {
        // The four header bytes have to be there before word() may read them, and the data has to
        // fit before a label's length byte is read.
        if (at + 4 > file.size()) return "a record header cut short";
        const int identifier = word(at);
        const size_t length = static_cast<size_t>(word(at + 2));
        if (at + 4 + length > file.size()) return "a record cut short";
        if (first && identifier != 0x0809) return "no beginning-of-file record first";
        // A label's data is row (2), column (2), attributes (3), a length byte and the text, so
        // the length byte lies 4 + 7 = 11 bytes into the record. The text "abc" gives a length
        // byte of 3 and a record length of 11. Testing length < 8 first keeps the read inside the
        // record.
        if (identifier == 0x0004 &&
            (length < 8 || static_cast<uint8_t>(file[at + 11]) + 8u != length))
            return "a label whose length differs from its record's";
        first = false;
        last = identifier;
        at += 4 + length;
    }
    // An empty file leaves last at -1 and so fails here.
    return last == 0x000A ? "" : "no end-of-file record last";
}

// PDF: every cross-reference entry points at its object, the trailer's size is the table's,
// every stream is as long as its /Length, every text line's string ends where "Tj" follows.
inline std::string CheckPdf(std::string_view file) {
    if (file.substr(0, 7) != "%PDF-1.") return "no %PDF header";
    // The last occurrence is taken, since the same characters could also turn up earlier in the
    // file.
    const size_t startxref = file.rfind("startxref\r\n");
    if (startxref == std::string_view::npos) return "no startxref";
    // The keyword and its CR LF take 11 characters; strtoul stops at the line end after the
    // digits.
    const size_t xref =
        std::strtoul(std::string(file.substr(startxref + 11, 20)).c_str(), nullptr, 10);
    if (file.substr(xref, 6) != "xref\r\n") return "startxref does not point at xref";
    if (file.substr(file.size() - 7) != "%%EOF\r\n") return "no %%EOF at the end";
    // Skips "xref", CR LF and the "0 " of the table's header line, which leaves the number of
    // entries, entry 0 included.
    const size_t count = std::strtoul(std::string(file.substr(xref + 8, 12)).c_str(), nullptr, 10);
    const size_t table = file.find("\r\n", xref + 6) + 2;
    // Entries are exactly 20 bytes long, line end included, so entry n is found at table + 20 * n
    // without searching.
    if (file.substr(table, 20) != "0000000000 65535 f\r\n") return "no free entry 0";
    // The line end belongs to the text searched for: without it a count of 12 would also match
    // "/Size 120".
    if (file.find("/Size " + std::to_string(count) + "\r\n", startxref - 200) ==
        std::string_view::npos)
        return "the trailer's /Size is not the table's";
    for (size_t n = 1; n < count; ++n) {
        const std::string_view entry = file.substr(table + 20 * n, 20);
        // Every entry after the first must be in use with generation 0. The size is tested first
        // because the substr(10) needs those bytes.
        if (entry.size() != 20 || entry.substr(10) != " 00000 n\r\n")
            return "entry " + std::to_string(n) + " malformed";
        const size_t offset = std::strtoul(std::string(entry.substr(0, 10)).c_str(), nullptr, 10);
        // The table's position gives the object number, so entry 3 must lead to "3 0 obj". An
        // offset that leads to a different object fails as well.
        const std::string head = std::to_string(n) + " 0 obj\r\n";
        if (file.substr(offset, head.size()) != head)
            return "entry " + std::to_string(n) + " does not point at its object";
        // The object's stream, when it has one, up to its declared length.
        const size_t end = file.find("endobj", offset);
        // A stream found beyond this object's endobj belongs to a later object, so this one has
        // none. The same reasoning refuses a /Length that only appears after the stream keyword.
        const size_t stream = file.find("stream\r\n", offset);
        if (stream == std::string_view::npos || stream > end) continue;
        const size_t length = file.find("/Length ", offset);
        if (length == std::string_view::npos || length > stream)
            return "object " + std::to_string(n) + ": a stream without /Length";
        const size_t bytes =
            std::strtoul(std::string(file.substr(length + 8, 12)).c_str(), nullptr, 10);
        const size_t data = stream + 8;
        // Clamped to the file's size because substr throws on a start beyond the end. A /Length
        // that runs past the file then leaves an empty tail, which fails the endstream test.
        std::string_view tail = file.substr(std::min(file.size(), data + bytes));
        // A line end before endstream is optional and is not part of the declared length.
        if (tail.substr(0, 2) == "\r\n") tail.remove_prefix(2);
        if (tail.substr(0, 9) != "endstream")
            return "object " + std::to_string(n) + ": /Length is not the stream's";
        // Text lines of a content stream: " 1 0 0 1 X Y Tm (...) Tj".
        const std::string_view content = file.substr(data, bytes);
        // The content is cut at each CR LF before strings are read, so a raw CR LF inside a string
        // leaves it unterminated and is reported. After the last line, line passes the content's
        // size and the loop ends.
        for (size_t line = 0; line < content.size();) {
            size_t next = content.find("\r\n", line);
            if (next == std::string_view::npos) next = content.size();
            const std::string_view text = content.substr(line, next - line);
            if (text.substr(0, 9) == " 1 0 0 1 ") {
                const size_t open = text.find(" Tm (");
                if (open == std::string_view::npos) return "a text line without Tm";
                std::string why;
                const auto string = ReadPdfString(text.substr(open + 5), why);
                if (!string) return "a text line: " + why;
                // Finds a parenthesis that was not escaped. In "(a)b) Tj" the string ends after
                // "a)", and the remainder "b) Tj" is not " Tj". Balanced raw parentheses are
                // accepted, as ReadPdfString counts their depth.
                if (text.substr(open + 5 + string->second) != " Tj")
                    return "a text line whose string does not end before Tj";
            }
            line = next + 2;
        }
    }
    return "";
}

// Judges single bytes of Windows-1252 text, not UTF-8 sequences: bytes from 0x80 up pass unless
// that code page leaves them undefined.
inline bool IsXmlByte(uint8_t c) {
    return (c >= 0x20 && !UndefinedInCp1252(c)) || c == '\t' || c == '\n' || c == '\r';
}

// Makes no difference between the first and the later characters of a name; CheckXml itself
// refuses an element name that begins with a digit.
inline bool IsNameByte(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
           c == ':';
}

// Character data of XML: characters XML holds, "&" only as a known reference.
inline std::string CheckXmlData(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (!IsXmlByte(c)) return "byte " + std::to_string(c) + " in character data";
        if (c == '<') return "a < in character data";
        if (c != '&') continue;
        const auto reference = Reference(text.substr(i + 1));
        if (!reference) return "a lone &";
        const std::string& name = reference->first;
        bool known =
            name == "amp" || name == "lt" || name == "gt" || name == "apos" || name == "quot";
        // Only decimal references are taken, not "&#x41;". The size limit allows six digits at
        // most, which keeps atol within range.
        if (!known && name.size() > 1 && name[0] == '#' &&
            name.find_first_not_of("0123456789", 1) == std::string::npos && name.size() < 8) {
            const long code = std::atol(name.c_str() + 1);
            // Tab, line feed and carriage return are the only control characters XML 1.0 allows.
            // The upper bound stops just below the surrogates.
            known = code == 9 || code == 10 || code == 13 || (code >= 0x20 && code <= 0xD7FF);
        }
        if (!known) return "reference &" + name + ";";
        // The count includes the ";", so i lands on it and the loop's own step moves past. For
        // "&amp;x" i goes from 0 to 4, then to 5.
        i += reference->second;
    }
    return "";
}

// XML 1.0 well-formedness, as far as this system's documents go: the declaration, processing
// instructions, one internal document type, comments, one root element of balanced, quoted
// elements, and character data as CheckXmlData says.
inline std::string CheckXml(std::string_view file) {
    if (file.substr(0, 6) != "<?xml ") return "no XML declaration";
    // Names of the elements still open, innermost last. Once the root has closed, rootDone stays
    // true and no further element may start.
    std::vector<std::string> open;
    bool rootDone = false;
    size_t i = 0;
    while (i < file.size()) {
        if (file[i] != '<') {
            // With no further "<", find gives npos and min turns that into the end of the file.
            const size_t next = std::min(file.find('<', i), file.size());
            const std::string_view data = file.substr(i, next - i);
            if ((open.empty()) && data.find_first_not_of(" \t\r\n") != std::string_view::npos)
                return "text outside the root element";
            if (const std::string fault = CheckXmlData(data); !fault.empty()) return fault;
            i = next;
            continue;
        }
        const std::string_view rest = file.substr(i);
        // Moves i just past the end marker, or leaves it alone and returns false when the marker
        // is missing. What lies between is not examined.
        auto skipTo = [&](std::string_view end) {
            const size_t at = file.find(end, i);
            if (at == std::string_view::npos) return false;
            i = at + end.size();
            return true;
        };
        if (rest.substr(0, 2) == "<?") {
            if (!skipTo("?>")) return "an unclosed processing instruction";
            continue;
        }
        if (rest.substr(0, 4) == "<!--") {
            if (!skipTo("-->")) return "an unclosed comment";
            continue;
        }
        if (rest.substr(0, 9) == "<!DOCTYPE") {
            if (!open.empty() || rootDone) return "a document type inside the document";
            // Looks for "]>" and not ">", because the declarations inside the brackets end in ">"
            // themselves.
            if (!skipTo("]>")) return "an unclosed document type";
            continue;
        }
        const bool closing = rest.substr(0, 2) == "</";
        size_t at = i + (closing ? 2 : 1);
        const size_t nameStart = at;
        while (at < file.size() && IsNameByte(file[at]))
            ++at;
        const std::string name(file.substr(nameStart, at - nameStart));
        if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
            return "a tag without a name";
        if (closing) {
            while (at < file.size() && std::isspace(static_cast<unsigned char>(file[at])))
                ++at;
            if (at >= file.size() || file[at] != '>') return "a closing tag not ended by >";
            if (open.empty() || open.back() != name) return "</" + name + "> closes nothing open";
            open.pop_back();
            if (open.empty()) rootDone = true;
            i = at + 1;
            continue;
        }
        // The first element must be RXDocument; a root of another name gets this same message.
        if (rootDone || (open.empty() && name != "RXDocument"))
            return "a second root element <" + name + ">";
        // Attributes: blank, name, optional blanks, "=", optional blanks, quoted value.
        for (;;) {
            // Remembers where the blanks began: if at has not moved and the tag does not end here,
            // two attributes touch, as in a="1"b="2".
            const size_t blanks = at;
            while (at < file.size() && std::isspace(static_cast<unsigned char>(file[at])))
                ++at;
            if (at >= file.size()) return "a tag left open";
            if (file[at] == '>' || file.substr(at, 2) == "/>") break;
            if (at == blanks) return "attributes not separated by blanks in <" + name + ">";
            const size_t attrStart = at;
            while (at < file.size() && IsNameByte(file[at]))
                ++at;
            if (at == attrStart) return "an attribute without a name in <" + name + ">";
            while (at < file.size() && file[at] == ' ')
                ++at;
            if (at >= file.size() || file[at] != '=')
                return "an attribute without = in <" + name + ">";
            ++at;
            while (at < file.size() && file[at] == ' ')
                ++at;
            if (at >= file.size() || (file[at] != '"' && file[at] != '\''))
                return "an unquoted attribute value in <" + name + ">";
            const char quote = file[at];
            // Only the same kind of quote closes the value, so the other kind may stand inside it.
            const size_t valueEnd = file.find(quote, at + 1);
            if (valueEnd == std::string_view::npos) return "an unclosed attribute value";
            const std::string_view value = file.substr(at + 1, valueEnd - at - 1);
            if (const std::string fault = CheckXmlData(value); !fault.empty())
                return "attribute value: " + fault;
            at = valueEnd + 1;
        }
        // The loop above leaves only at ">" or "/>", so a slash here means an empty element. It is
        // never pushed, and with nothing open it is the whole root.
        if (file[at] == '/') {
            i = at + 2;
            if (open.empty()) rootDone = true;
        } else {
            open.push_back(name);
            i = at + 1;
        }
    }
    if (!open.empty()) return "<" + open.back() + "> left open";
    return rootDone ? "" : "no root element";
}

// HTML as this system writes it: tags with quoted or plain attribute values, html, head, title,
// body and div balanced (any case), text with "&" only as a known reference, and no control
// character (a parse error) but the line ends.
inline std::string CheckHtml(std::string_view file) {
    std::vector<std::string> open;
    // The loop has no step of its own: each branch that goes on must advance i itself.
    for (size_t i = 0; i < file.size();) {
        const auto c = static_cast<uint8_t>(file[i]);
        if ((c < 0x20 && c != '\r' && c != '\n') || c == 0x7F || UndefinedInCp1252(c))
            return "control byte " + std::to_string(c);
        if (c == '&') {
            const auto reference = Reference(file.substr(i + 1));
            if (!reference) return "a lone &";
            const std::string& name = reference->first;
            // Any decimal number is accepted here, whatever its value, while "apos" is not among
            // the names, unlike in CheckXmlData.
            const bool numeric = name.size() > 1 && name[0] == '#' &&
                                 name.find_first_not_of("0123456789", 1) == std::string::npos;
            if (!numeric && name != "amp" && name != "lt" && name != "gt" && name != "nbsp" &&
                name != "quot")
                return "reference &" + name + ";";
            // Adds 1 for the "&" because no loop step follows, so i lands just after the ";".
            i += 1 + reference->second;
            continue;
        }
        if (c == '>') return "a > outside a tag";
        if (c != '<') {
            ++i;
            continue;
        }
        const bool closing = file.substr(i, 2) == "</";
        size_t at = i + (closing ? 2 : 1);
        const size_t nameStart = at;
        while (at < file.size() && std::isalnum(static_cast<unsigned char>(file[at])))
            ++at;
        // Lowered so that <DIV> is closed by </div>. A "<!" gives an empty name, so comments and
        // document types are refused.
        const std::string name = Lower(file.substr(nameStart, at - nameStart));
        if (name.empty()) return "a < that starts no tag";
        // Up to the tag's end, skipping quoted values.
        for (;; ++at) {
            if (at >= file.size()) return "a tag left open";
            // Jumps to the closing quote, so a ">" inside a double-quoted value does not end the
            // tag. Single quotes get no such treatment.
            if (file[at] == '"') {
                const size_t end = file.find('"', at + 1);
                if (end == std::string_view::npos) return "an unclosed attribute value";
                const std::string_view value = file.substr(at + 1, end - at - 1);
                if (value.find('<') != std::string_view::npos) return "a < in an attribute";
                at = end;
                continue;
            }
            if (file[at] == '<') return "a < inside a tag";
            if (file[at] == '>') break;
        }
        i = at + 1;
        // These elements have no content and no closing tag, so they stay off the stack. Any other
        // name goes on it: a <p>, for example, needs its </p>, in proper nesting.
        if (name == "img" || name == "hr" || name == "br" || name == "meta") continue;
        if (closing) {
            if (open.empty() || open.back() != name) return "</" + name + "> closes nothing open";
            open.pop_back();
        } else {
            open.push_back(name);
        }
    }
    if (!open.empty()) return "<" + open.back() + "> left open";
    return "";
}

} // namespace tracinor::fuzz
