// SPDX-License-Identifier: GPL-3.0-or-later
// How the measurements are made.
//
// A face resolves once per face name and bold/italic style (FontLookup.cpp). The file is read
// once into memory and opened once with FreeType; the face, the design advances of the 256
// Windows-1252 codes and, per pixel size, the rounded pixel advances stay cached for the
// process.
//
// Pixel advances: the face's design advance (hmtx, font units) scaled to the pixel em and
// rounded to the nearest pixel, halves to even. This is the linear advance, not the advance
// the hinting engine would produce, so widths do not depend on the FreeType version or on
// the user's hinting settings; it agrees with a hinted screen font to within a pixel
// per glyph.
//
// Cell height: the OS/2 usWinAscent and usWinDescent scaled to the pixel em, each rounded,
// summed: the cell height a screen font reports. A face without an OS/2 table uses its
// horizontal header (or FreeType's ascender and descender for a face that is not sfnt).
#include "platform/fonts/FontCache.h"

#include "platform/CodePages.h"
#include "platform/Errors.h"
#include "platform/fonts/FontLookup.h"
#include "platform/fonts/FontStyle.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>
#include <type_traits>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tracinor {
namespace fonts {

std::mutex gFontsMutex;

namespace {

constexpr unsigned kStyleMask = fsBold | fsItalic;

CodeTable BuildCodeTable(int codePage) {
    CodeTable table;
    table.defined[0] = true; // byte 0 is U+0000 in every code page
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        bytes.push_back(static_cast<char>(b));
    try {
        std::u32string all = ToUnicode(codePage, bytes);
        if (all.size() == bytes.size()) {
            for (size_t b = 1; b < 256; ++b) {
                table.unicode[b] = all[b - 1];
                table.defined[b] = true;
            }
            return table;
        }
    } catch (const Error&) {
    }
    // Not one character per byte (a double-byte code page, or bytes the code page lacks):
    // convert byte by byte and keep the bytes that stand for one character alone.
    bool any = false;
    for (size_t b = 1; b < 256; ++b) {
        try {
            std::u32string one = ToUnicode(codePage, std::string(1, static_cast<char>(b)));
            if (one.size() == 1) {
                table.unicode[b] = one[0];
                table.defined[b] = true;
                any = true;
            }
        } catch (const Error&) {
        }
    }
    if (!any && codePage != 1252) return BuildCodeTable(1252); // unknown code page: ANSI
    return table;
}

} // namespace

MappedFile::~MappedFile() {
    if (data_) ::munmap(data_, size_);
}

int MappedFile::Map(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st;
    void* data = MAP_FAILED;
    int error = EINVAL;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (S_ISREG(st.st_mode) && st.st_size > 0) {
        data = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (data == MAP_FAILED) error = errno;
    }
    ::close(fd);
    if (data == MAP_FAILED) return error;
    data_ = data;
    size_ = static_cast<size_t>(st.st_size);
    return 0;
}

void FontCache::CheckLibrary() const {
    if (!ft_.lib && ft_.error == FT_Err_Out_Of_Memory) throw std::bad_alloc();
}

FontCache& FontCache::Get() {
    static FontCache cache;
    return cache;
}

Face& FontCache::FaceFor(const std::string& name, unsigned style) {
    style &= kStyleMask;
    if (last_ && style == lastStyle_ && name == lastName_) return *last_;
    auto it = byName_.find(name);
    if (it == byName_.end()) it = byName_.emplace(name, std::array<Face*, 4>{}).first;
    Face*& slot = it->second[style];
    if (!slot) slot = &Resolve(name, style);
    last_ = slot;
    lastStyle_ = style;
    lastName_ = name;
    return *slot;
}

Face* FontCache::Opened(const std::string& file, int index) const {
    auto it = faces_.find(std::make_pair(file, index));
    return it == faces_.end() ? nullptr : it->second.get();
}

const SizeMetrics& FontCache::Size(Face& face, int em) {
    if (face.lastSize && face.lastSize->em == em) return *face.lastSize;
    for (auto& s : face.sizes) {
        if (s->em == em) {
            face.lastSize = s.get();
            return *s;
        }
    }
    auto s = std::make_unique<SizeMetrics>();
    s->em = em;
    for (size_t c = 0; c < 256; ++c)
        s->advance[c] = face.Scale(face.advance1252[c], em);
    s->height = face.Scale(face.cellAscent, em) + face.Scale(face.cellDescent, em);
    // Kept before it is remembered: a list that cannot grow (memory that runs out) leaves
    // nothing that points to the size it frees.
    face.sizes.push_back(std::move(s));
    face.lastSize = face.sizes.back().get();
    return *face.lastSize;
}

const CodeTable& FontCache::Codes(int codePage) {
    auto it = codeTables_.find(codePage);
    if (it == codeTables_.end()) it = codeTables_.emplace(codePage, BuildCodeTable(codePage)).first;
    return it->second;
}

// The first face of the name's candidates (FontLookup.h) that FreeType opens.
Face& FontCache::Resolve(const std::string& name, unsigned style) {
    CheckLibrary();
    if (!ft_.lib) throw FontDataError(name, "cannot be read: FreeType did not start");
    Face* face = nullptr;
    ResolveFace(name, style, [&](const std::string& file, int index) {
        face = Open(file, index);
        return face != nullptr;
    });
    return *face;
}

// The face of a file, opened once for the process; null when it cannot be read or is not
// a scalable face.
Face* FontCache::Open(const std::string& file, int index) {
    if (file.empty()) return nullptr;
    auto key = std::make_pair(file, index);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second.get();

    auto face = std::make_unique<Face>();
    face->file = file;
    face->index = index;
    if (const int error = face->bytes.Map(file)) {
        ThrowIfShortOf(error);
        return nullptr;
    }
    if (const FT_Error error =
            FT_New_Memory_Face(ft_.lib, face->bytes.data(),
                               static_cast<FT_Long>(face->bytes.size()), index, &face->ft)) {
        face->ft = nullptr;
        if (error == FT_Err_Out_Of_Memory) throw std::bad_alloc();
        return nullptr;
    }
    FT_Face ft = face->ft;
    if (!FT_IS_SCALABLE(ft) || ft->units_per_EM == 0) return nullptr;
    face->unitsPerEm = ft->units_per_EM;
    face->unicodeCmap = FT_Select_Charmap(ft, FT_ENCODING_UNICODE) == 0;
    if (!face->unicodeCmap) face->symbolCmap = FT_Select_Charmap(ft, FT_ENCODING_MS_SYMBOL) == 0;

    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
    if (os2 && os2->version != 0xFFFF) {
        face->cellAscent = os2->usWinAscent;
        face->cellDescent = os2->usWinDescent;
    } else if (hhea) {
        face->cellAscent = hhea->Ascender;
        face->cellDescent = -hhea->Descender;
    } else {
        face->cellAscent = ft->ascender;
        face->cellDescent = -ft->descender;
    }

    const CodeTable& cp1252 = Codes(1252);
    for (int c = 0; c < 256; ++c) {
        const size_t at = static_cast<size_t>(c);
        FT_UInt g = cp1252.defined[at] ? face->Glyph(cp1252.unicode[at], c) : 0;
        face->advance1252[at] = face->DesignAdvance(g);
    }
    Face* raw = face.get();
    faces_.emplace(std::move(key), std::move(face));
    return raw;
}

// The metrics of a face at a size, looked up under the lock only the first times on each
// thread: the layout asks for them at every word it measures. The cache keeps every face and
// size it made to the end of the process.
const SizeMetrics& SizeOf(const std::string& face, unsigned style, int em) {
    // Each thread's entries hold nothing to be freed: a thread's object that has a destructor
    // is registered with the C library at its first use, which ends the process where memory
    // has run out. A face name longer than an entry holds is not remembered.
    struct Recent {
        std::array<char, 40> face{}; // the name, ended by a null
        unsigned style = 0;
        int em = 0;
        const SizeMetrics* size = nullptr;
    };
    static_assert(std::is_trivially_destructible_v<Recent>);
    thread_local std::array<Recent, 8> recent;
    thread_local size_t replaced = 0;
    for (const Recent& entry : recent)
        if (entry.size && entry.em == em && entry.style == style &&
            face.size() < entry.face.size() && face == entry.face.data())
            return *entry.size;
    std::lock_guard<std::mutex> lock(gFontsMutex);
    FontCache& cache = FontCache::Get();
    const SizeMetrics& size = cache.Size(cache.FaceFor(face, style), em);
    if (face.size() < Recent{}.face.size() && face.find('\0') == std::string::npos) {
        Recent& entry = recent[replaced++ % recent.size()];
        std::copy(face.begin(), face.end(), entry.face.begin());
        entry.face[face.size()] = '\0';
        entry.style = style;
        entry.em = em;
        entry.size = &size;
    }
    return size;
}

} // namespace fonts
} // namespace tracinor
