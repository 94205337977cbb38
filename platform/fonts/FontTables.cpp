// SPDX-License-Identifier: GPL-3.0-or-later
// A TrueType or OpenType face gives the values of its own OS/2 and head tables (a face of a
// collection gives those of that face); a Type 1 face can be measured but has no such tables.
#include "platform/fonts/FontTables.h"

#include "platform/Rounding.h"
#include "platform/fonts/FontCache.h"
#include "platform/fonts/FontLookup.h"

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TYPE1_TABLES_H

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace tracinor {
namespace fonts {
namespace {

// The tag that starts a TrueType or OpenType face.
bool IsSfntTag(const uint8_t* tag) {
    // Each tag is four raw bytes with no terminator, so the caller must have at least four
    // readable bytes at the pointer.
    static const uint8_t kTrueType[4] = {0x00, 0x01, 0x00, 0x00};
    return std::memcmp(tag, kTrueType, 4) == 0 || std::memcmp(tag, "true", 4) == 0 ||
           std::memcmp(tag, "OTTO", 4) == 0;
}

bool IsCollectionTag(const uint8_t* tag) {
    // A collection starts with a list of face offsets, not a table directory, so a face in it is
    // reached only through that list.
    return std::memcmp(tag, "ttcf", 4) == 0;
}

bool IsSfnt(const MappedFile& bytes) {
    // The size is tested first, so that a file shorter than an sfnt header is refused before its
    // tag is read.
    return bytes.size() >= 12 && (IsSfntTag(bytes.data()) || IsCollectionTag(bytes.data()));
}

// First and last single-byte code of a code page whose character the face has a glyph for.
// Control characters (C0, DEL, C1) never count, whatever glyph a face maps them to, so a text
// face starts at the blank (32); a face covering the code page ends at 255. A face covering
// no code at all gives 0 and 0.
std::pair<int, int> CoveredRange(const Face& face, const CodeTable& codes) {
    // -1 marks "none yet", because 0 is itself a code. Gaps between the two ends are not reported:
    // a face covering only codes 65 and 90 gives 65 and 90.
    int first = -1;
    int last = -1;
    for (int c = 0; c < 256; ++c) {
        const size_t at = static_cast<size_t>(c);
        if (!codes.defined[at] || IsControl(codes.unicode[at])) continue;
        if (face.Glyph(codes.unicode[at], c) == 0) continue;
        if (first < 0) first = c;
        last = c;
    }
    if (first < 0) return {0, 0};
    return {first, last};
}

} // namespace

int FamilyClassFromOs2(short sFamilyClass) {
    // The cast to unsigned keeps a negative value from extending its sign into the shift. Only the
    // class byte counts: 0x0805 gives 8, so sans serif. Monospace (3) is never returned here,
    // since it comes from the fixed pitch flag.
    switch ((static_cast<unsigned short>(sFamilyClass) >> 8) & 0xFF) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
        return 1;
    case 8:
        return 2;
    case 10:
        return 4;
    case 9:
    case 12:
        return 5;
    default:
        return 0;
    }
}

std::optional<int> FileClassFromTables(const std::string& file, int index) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ThrowIfShortOf(errno); // a class taken for want of a descriptor would be kept
        return std::nullopt;
    }
    // Reads at an absolute offset and succeeds only when every byte arrives, so an offset or
    // length reaching past the end of the file counts as a failed read.
    auto readAt = [fd](uint64_t offset, uint8_t* into, size_t size) {
        return ::pread(fd, into, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
    };
    // sfnt values are stored high byte first.
    auto be16 = [](const uint8_t* b) { return static_cast<unsigned>((b[0] << 8) | b[1]); };
    auto be32 = [](const uint8_t* b) {
        return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    };

    std::optional<int> cls;
    uint8_t header[12];
    const bool read = readAt(0, header, sizeof header);
    uint64_t start = 0;
    bool sfnt = read && IsSfntTag(header);
    if (read && IsCollectionTag(header)) {
        // The face count is at byte 8 and the 32-bit face offsets start at byte 12. Only the low
        // 16 bits of the index number the face, as FreeType keeps a variation instance in the bits
        // above: index 0x10002 is face 2, its offset at byte 20.
        const uint32_t faces = be32(header + 8);
        const uint32_t face = static_cast<uint32_t>(index) & 0xFFFF;
        uint8_t offset[4];
        // The order matters: the face's offset is read first, then becomes `start`, and the header
        // is overwritten with the face's own, which the directory code below relies on.
        sfnt = face < faces && readAt(12 + 4 * uint64_t(face), offset, 4) &&
               readAt(start = be32(offset), header, sizeof header) && IsSfntTag(header);
    }
    if (sfnt) {
        const unsigned tables = be16(header + 4);
        // One 16-byte record per table. The count has 16 bits, so the directory stays under 1 MiB.
        std::vector<uint8_t> directory(16 * size_t(tables));
        if (readAt(start + 12, directory.data(), directory.size())) {
            bool fixedPitch = false;
            std::optional<short> familyClass;
            for (unsigned i = 0; i < tables; ++i) {
                const uint8_t* entry = directory.data() + 16 * size_t(i);
                // Offsets in a record count from the start of the file, even for a face inside a
                // collection, so `start` is not added to them.
                const uint32_t at = be32(entry + 8), length = be32(entry + 12);
                if (std::memcmp(entry, "post", 4) == 0 && length >= 32) {
                    uint8_t post[4];
                    fixedPitch = readAt(uint64_t(at) + 12, post, 4) && be32(post) != 0;
                } else if (std::memcmp(entry, "OS/2", 4) == 0 && length >= 78) {
                    // These 32 bytes reach from the version at byte 0 to the end of sFamilyClass
                    // at byte 30.
                    uint8_t os2[32];
                    if (!readAt(at, os2, sizeof os2)) continue;
                    const unsigned version = be16(os2);
                    // The size the table's version calls for: 78 bytes for version 0, 86 for 1, 96
                    // for 2 to 4, 100 from 5 on.
                    const uint32_t needed = 78u + (version >= 1 ? 8u : 0u) +
                                            (version >= 2 ? 10u : 0u) + (version >= 5 ? 4u : 0u);
                    if (length >= needed) familyClass = static_cast<short>(be16(os2 + 30));
                }
            }
            // Fixed pitch outranks the OS/2 class, whichever table came first. With neither, the
            // class is 0, which unlike an empty result means the face was read.
            cls = fixedPitch ? 3 : familyClass ? FamilyClassFromOs2(*familyClass) : 0;
        }
    } else if (read) {
        // Type 1: plain text, or a binary file whose first segment is the clear text.
        const bool segmented = header[0] == 0x80 && header[1] == 0x01;
        // A segment header takes 6 bytes, its length in bytes 2 to 5 with the low byte first,
        // unlike the sfnt values.
        const size_t skip = segmented ? 6 : 0;
        size_t size = 16384;
        if (segmented)
            size = std::min<size_t>(size, header[2] | (header[3] << 8) | (size_t(header[4]) << 16) |
                                              (size_t(header[5]) << 24));
        std::string text(size, '\0');
        const ssize_t got = ::pread(fd, text.data(), text.size(), static_cast<off_t>(skip));
        // A failed read returns -1 and leaves the text empty, which matches neither signature
        // below.
        text.resize(got > 0 ? static_cast<size_t>(got) : 0);
        if (text.rfind("%!PS-AdobeFont", 0) == 0 || text.rfind("%!FontType", 0) == 0) {
            // "eexec" ends the clear text. When it is not within the bytes read, the entry might
            // lie further on, so the class stays empty.
            const size_t clearEnd = text.find("eexec");
            if (clearEnd != std::string::npos) {
                const std::string key = "/isFixedPitch";
                const size_t at = text.find(key);
                bool fixed = false;
                // A missing key gives npos, which is never below clearEnd, so the face counts as
                // not fixed.
                if (at < clearEnd) {
                    size_t value = text.find_first_not_of(" \t\r\n", at + key.size());
                    fixed = value != std::string::npos && text.compare(value, 4, "true") == 0;
                }
                cls = fixed ? 3 : 0;
            }
        }
    }
    ::close(fd);
    return cls;
}

SfntTables GetSfntTables(const std::string& face, unsigned style) {
    // Held to the end, because the face and its glyph slot are shared through the cache.
    std::lock_guard<std::mutex> lock(gFontsMutex);
    const Face& f = FontCache::Get().FaceFor(face, style);
    if (!IsSfnt(f.bytes)) throw FontDataError(face, "has no TrueType or OpenType font file");
    SfntTables tables;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f.ft, FT_SFNT_OS2));
    // FreeType marks an absent OS/2 table with version 0xFFFF.
    const bool hasOs2 = os2 && os2->version != 0xFFFF;
    if (hasOs2) tables.familyClass = os2->sFamilyClass;
    if (auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(f.ft, FT_SFNT_HEAD)))
        tables.bbox = {head->xMin, head->yMin, head->xMax, head->yMax};
    tables.unitsPerEm = static_cast<int>(f.unitsPerEm);

    // sCapHeight exists only from version 2. Otherwise "H" is loaded unscaled, so its top is in
    // design units like the other values; without an outline for it the height stays 0.
    if (hasOs2 && os2->version >= 2) {
        tables.capHeight = os2->sCapHeight;
    } else if (FT_UInt h = f.Glyph(U'H', 'H'); h && FT_Load_Glyph(f.ft, h, FT_LOAD_NO_SCALE) == 0 &&
                                               f.ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_BBox box;
        FT_Outline_Get_CBox(&f.ft->glyph->outline, &box);
        tables.capHeight = static_cast<int>(box.yMax);
    }
    if (hasOs2)
        tables.weightClass = os2->usWeightClass;
    else
        tables.weightClass = (f.ft->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
    return tables;
}

OutlineMetrics GetOutlineMetrics(const std::string& face, unsigned style, int codePage, int em) {
    std::lock_guard<std::mutex> lock(gFontsMutex);
    FontCache& cache = FontCache::Get();
    const Face& f = cache.FaceFor(face, style);
    OutlineMetrics m;
    std::tie(m.firstChar, m.lastChar) = CoveredRange(f, cache.Codes(codePage));

    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f.ft, FT_SFNT_OS2));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(f.ft, FT_SFNT_HHEA));
    // Typographic values come first, then hhea, then FreeType's own, which also serve a face
    // without sfnt tables.
    if (os2 && os2->version != 0xFFFF) {
        m.ascent = f.Scale(os2->sTypoAscender, em);
        m.descent = f.Scale(os2->sTypoDescender, em);
    } else if (hhea) {
        m.ascent = f.Scale(hhea->Ascender, em);
        m.descent = f.Scale(hhea->Descender, em);
    } else {
        m.ascent = f.Scale(f.ft->ascender, em);
        m.descent = f.Scale(f.ft->descender, em);
    }

    if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(f.ft, FT_SFNT_POST))) {
        // The post angle is 16.16 fixed point: -12 degrees is stored as -786432 and gives -120.
        m.italicAngle =
            static_cast<int>(Round(static_cast<double>(post->italicAngle) * 10.0 / 65536.0));
    } else {
        // A Type 1 face gives its angle in degrees. When there is no such record either, the angle
        // stays 0.
        PS_FontInfoRec info;
        if (FT_Get_PS_Font_Info(f.ft, &info) == 0)
            m.italicAngle = static_cast<int>(info.italic_angle * 10);
    }
    return m;
}

std::array<int, 256> CharWidths(const std::string& face, unsigned style, int codePage, int em) {
    std::lock_guard<std::mutex> lock(gFontsMutex);
    FontCache& cache = FontCache::Get();
    const Face& f = cache.FaceFor(face, style);
    const CodeTable& codes = cache.Codes(codePage);
    int last = CoveredRange(f, codes).second;
    // Glyph 0 is the missing glyph. Its width also serves undefined codes and those without a
    // glyph below the last character.
    int missing = f.Scale(f.DesignAdvance(0), em);
    std::array<int, 256> widths{};
    for (int c = 0; c < 256; ++c) {
        const size_t at = static_cast<size_t>(c);
        FT_UInt g = (c <= last && codes.defined[at]) ? f.Glyph(codes.unicode[at], c) : 0;
        // For example, an advance of 1139 in a face of 2048 units per em gives 556 at an em of
        // 1000.
        widths[at] = g ? f.Scale(f.DesignAdvance(g), em) : missing;
    }
    return widths;
}

} // namespace fonts
} // namespace tracinor
