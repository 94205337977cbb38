// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/sheet/XlsxPackage.h"

#include <zlib.h>

#include <cstdint>

namespace tracinor {
namespace {

// Reads a zip package held in memory and reports the first thing that shows it is not whole. The
// search starts at the package's end, where a record gives the place of the central directory;
// each directory entry then leads to its member's local header and data. A member passes through
// unpacking, a checksum test and a test of its XML in turn, and the first failure ends the whole
// read with its reason.
constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndOfDirectory = 0x06054b50;

// Takes the bytes from the highest address down, so 50 4b 03 04 gives 0x04034b50. Nothing here
// checks bounds: the caller makes sure that at + size lies within the bytes. A size above 4 would
// lose the high bytes.
uint32_t Little(std::string_view bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Why an XML part is not whole: its first element is the root, which it must close last.
std::string XmlFault(std::string_view xml) {
    size_t at = 0;
    if (xml.substr(0, 5) == "<?xml") {
        at = xml.find("?>");
        if (at == std::string_view::npos) return "its declaration is cut short";
        at += 2;
    }
    while (at < xml.size() && IsBlank(xml[at]))
        ++at;
    if (at >= xml.size() || xml[at] != '<') return "it has no root element";
    size_t end = at + 1;
    // Stopping at '/' as well lets "<a/>" give the name "a".
    while (end < xml.size() && !IsBlank(xml[end]) && xml[end] != '>' && xml[end] != '/')
        ++end;
    const std::string_view root = xml.substr(at + 1, end - at - 1);
    if (root.empty()) return "it has no root element";
    size_t last = xml.size();
    while (last > 0 && IsBlank(xml[last - 1]))
        --last;
    const std::string closing = "</" + std::string(root) + ">";
    const std::string_view body = xml.substr(0, last);
    const bool closed =
        body.size() >= closing.size() && body.substr(body.size() - closing.size()) == closing;
    // A root with no content closes itself: its first tag is the whole part.
    const bool empty =
        body.size() >= 2 && body.substr(body.size() - 2) == "/>" && xml.find('>', at) + 1 == last;
    return closed || empty ? "" : "its root element " + std::string(root) + " is not closed";
}

std::string Inflated(std::string_view data, size_t size, std::string& why) {
    std::string out(size, '\0');
    z_stream stream{};
    // Negative window bits mean raw deflate data, without the zlib header and trailer, which is
    // how a zip holds it.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        why = "zlib could not start";
        return {};
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    const size_t written = out.size() - stream.avail_out;
    inflateEnd(&stream);
    // The buffer is exactly the size the directory gives: longer data cannot reach the stream's
    // end, and shorter data leaves part of it unwritten.
    if (result != Z_STREAM_END || written != size) why = "its deflated data is not whole";
    return out;
}

} // namespace

std::vector<TXlsxMember> ReadXlsxPackage(std::string_view package, std::string& fault) {
    std::vector<TXlsxMember> members;
    fault.clear();
    // Returns a copy of the members read before the fault, so a caller must test the fault and not
    // whether the list is empty.
    auto fail = [&](std::string why) {
        fault = std::move(why);
        return members;
    };
    if (package.size() < 22) return fail("the package is cut short");
    // The end record takes 22 bytes plus a comment whose length is a 16-bit number, so the search
    // steps back from the last possible place and gives up beyond that reach.
    size_t end = package.size() - 22;
    while (Little(package, end, 4) != kEndOfDirectory) {
        if (end == 0 || package.size() - end > 22 + 0xFFFF)
            return fail("no end of central directory");
        --end;
    }
    const size_t count = Little(package, end + 10, 2);
    size_t at = Little(package, end + 16, 4);
    if (count == 0) return fail("the package has no member");
    for (size_t n = 0; n < count; ++n) {
        if (at + 46 > end || Little(package, at, 4) != kCentralHeader)
            return fail("the central directory is cut short");
        const uint32_t method = Little(package, at + 10, 2);
        const uint32_t crc = Little(package, at + 16, 4);
        const size_t packed = Little(package, at + 20, 4);
        const size_t size = Little(package, at + 24, 4);
        const size_t nameLength = Little(package, at + 28, 2);
        const size_t local = Little(package, at + 42, 4);
        if (at + 46 + nameLength > end) return fail("the central directory is cut short");
        TXlsxMember member{std::string(package.substr(at + 46, nameLength)), {}};
        // Steps over the name, extra field and comment to the next entry; both lengths are still
        // read at the old position.
        at += 46 + nameLength + Little(package, at + 30, 2) + Little(package, at + 32, 2);

        if (local + 30 > package.size() || Little(package, local, 4) != kLocalHeader)
            return fail("member " + member.Name + " has no local header");
        // The local header has its own name and extra field lengths, which may differ from the
        // directory's, so the data's start is worked out from these.
        const size_t data =
            local + 30 + Little(package, local + 26, 2) + Little(package, local + 28, 2);
        if (data + packed > package.size()) return fail("member " + member.Name + " is cut short");
        std::string why;
        if (method == 8)
            member.Content = Inflated(package.substr(data, packed), size, why);
        else if (method == 0 && packed == size)
            member.Content = std::string(package.substr(data, size));
        else
            why = "its packing is unknown";
        if (why.empty() && crc32(0, reinterpret_cast<const Bytef*>(member.Content.data()),
                                 static_cast<uInt>(member.Content.size())) != crc)
            why = "its checksum differs";
        // Applies to every member whatever its name, so a part that is not XML counts as a fault.
        if (why.empty()) why = XmlFault(member.Content);
        if (!why.empty()) return fail("member " + member.Name + ": " + why);
        members.push_back(std::move(member));
    }
    return members;
}

} // namespace tracinor
