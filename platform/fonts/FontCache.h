// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The metrics cache, for the font sources of this folder only (it needs FreeType's headers):
// every face opened once for the process, its design advances and, per pixel size, its rounded
// pixel advances and cell height.
//
// Threading: the cache, fontconfig and FreeType serve one caller at a time, behind gFontsMutex.
// FontCache and everything reached through it (its faces with their sizes, FreeType's library
// and faces) is used with that lock held, on any thread; SizeOf takes the lock itself. A
// SizeMetrics, once made, never changes nor moves until the process ends, so what SizeOf gives
// is read without the lock.
#include "platform/Rounding.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tracinor {
namespace fonts {

// Guards the font cache, fontconfig and FreeType: saves run on several threads at once.
extern std::mutex gFontsMutex;

// Single-byte codes of a code page mapped to Unicode; `defined` is false for a byte the
// code page cannot convert on its own (lead bytes of a double-byte code page, for instance).
struct CodeTable {
    std::array<char32_t, 256> unicode{};
    std::array<bool, 256> defined{};
};

// A control character: C0, DEL or C1.
inline bool IsControl(char32_t u) {
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

// A whole file, mapped read-only. The mapping keeps the file's bytes even once the file is
// removed or replaced (a package update renames the new file over the old).
class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    // 0, or why the file cannot be read (an errno value; EINVAL for an empty file or one that
    // is not a regular file).
    int Map(const std::string& path);

    const uint8_t* data() const { return static_cast<const uint8_t*>(data_); }
    size_t size() const { return size_; }

private:
    void* data_ = nullptr;
    size_t size_ = 0;
};

// Rounded pixel advances and cell height of one face at one pixel em.
struct SizeMetrics {
    int em = 0;
    int height = 0;
    std::array<int, 256> advance{};
};

struct Face {
    std::string file;
    int index = 0;
    MappedFile bytes; // the whole file; FreeType reads the face from it
    FT_Face ft = nullptr;
    bool unicodeCmap = false;
    bool symbolCmap = false;
    double unitsPerEm = 0;
    int cellAscent = 0;                  // font units, positive
    int cellDescent = 0;                 // font units, positive below the baseline
    std::array<long, 256> advance1252{}; // font units, per Windows-1252 code
    std::vector<std::unique_ptr<SizeMetrics>> sizes;
    SizeMetrics* lastSize = nullptr;

    Face() = default;
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    ~Face() {
        if (ft) FT_Done_Face(ft);
    }

    FT_UInt Glyph(char32_t u, int byte) const {
        if (unicodeCmap) return FT_Get_Char_Index(ft, u);
        if (symbolCmap) {
            // A symbol face maps its codes into the private area U+F000..U+F0FF.
            FT_UInt g = FT_Get_Char_Index(ft, 0xF000u | static_cast<unsigned>(byte));
            return g ? g : FT_Get_Char_Index(ft, static_cast<FT_ULong>(byte));
        }
        return 0;
    }

    long DesignAdvance(FT_UInt glyph) const {
        FT_Fixed adv = 0;
        if (FT_Get_Advance(ft, glyph, FT_LOAD_NO_SCALE, &adv) != 0) return 0;
        return static_cast<long>(adv);
    }

    int Scale(long units, int em) const {
        return static_cast<int>(Round(static_cast<double>(units) * em / unitsPerEm));
    }
};

struct FreeTypeLibrary {
    FT_Library lib = nullptr;
    FT_Error error = 0; // why FreeType did not start
    FreeTypeLibrary() {
        if ((error = FT_Init_FreeType(&lib)) != 0) lib = nullptr;
    }
    ~FreeTypeLibrary() {
        if (lib) FT_Done_FreeType(lib);
    }
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
};

// The one cache of the process. Every member is called with gFontsMutex held.
class FontCache {
public:
    static FontCache& Get();

    // The face a name (Windows-1252) and style resolve to, opened at the first request of
    // that name and style; raises FontError as ResolveFace (FontLookup.h) does.
    Face& FaceFor(const std::string& name, unsigned style);

    // The face of a file's face index that the cache opened already; null when it has none.
    Face* Opened(const std::string& file, int index) const;

    // The face's pixel advances and cell height at a pixel em, made at the first request.
    const SizeMetrics& Size(Face& face, int em);

    // The code table of a code page, built at the first request; an unknown code page gives
    // that of Windows-1252.
    const CodeTable& Codes(int codePage);

    // FreeType's library; null when FreeType did not start.
    FT_Library Library() const { return ft_.lib; }
    // Raises std::bad_alloc when FreeType did not start for want of memory.
    void CheckLibrary() const;

private:
    FontCache() = default;

    Face& Resolve(const std::string& name, unsigned style);
    Face* Open(const std::string& file, int index);

    // Declared first so that it is destroyed after every face.
    FreeTypeLibrary ft_;
    std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces_;
    std::unordered_map<std::string, std::array<Face*, 4>> byName_;
    Face* last_ = nullptr;
    unsigned lastStyle_ = 0;
    std::string lastName_;
    std::map<int, CodeTable> codeTables_;
};

// The metrics of a face at a pixel em. Any thread, without holding gFontsMutex: each thread
// keeps the last few it looked up and takes the lock only for the others.
const SizeMetrics& SizeOf(const std::string& face, unsigned style, int em);

} // namespace fonts
} // namespace tracinor
