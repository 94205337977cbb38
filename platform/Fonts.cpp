#include "platform/Fonts.h"

#include "platform/CodePages.h"
#include "platform/Errors.h"
#include "platform/Rounding.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TYPE1_TABLES_H

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// How the measurements are made.
//
// A face name and the bold/italic bits resolve through fontconfig (family, weight, slant) to
// the best match's file and face index. "Arial", "Times New Roman" and "Courier New", the
// families the documents are laid out in, resolve by a list of our own (kSubstitutions) to the
// family itself or a face of the same metrics (Liberation Sans or Arimo, Liberation Serif or
// Tinos, Liberation Mono or Cousine), whatever fontconfig's aliases say; when none of them is
// installed, measuring raises an error naming the family and its package, since any other
// face would lay the documents out wrongly. Any other unknown name reaches fontconfig's
// fallback face, so that measuring other text never fails for a missing face. The
// file is read once into memory and opened once with FreeType; the face, the design advances
// of the 256 Windows-1252 codes and, per pixel size, the rounded pixel advances stay cached for
// the process. Resolution uses the process's current fontconfig configuration, the one the
// window's toolkit uses as well, so that faces added there for the application resolve here.
// A TrueType or OpenType face also gives the values of its own OS/2 and head tables (a face of
// a collection gives those of that face); a Type 1 face can be measured but has no such tables.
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

namespace tracinor {
namespace fonts {
namespace {

constexpr const char* kFontDataError = "GetFontData error";
constexpr unsigned kStyleMask = fsBold | fsItalic;

// "GetFontData error", naming the face asked for and what is wrong with it.
FontError FontDataError(const std::string& face, const std::string& what) {
    return FontError(std::string(kFontDataError) + ": \"" + face + "\" " + what);
}

// The families the documents are laid out in, each with the faces of the same metrics that
// stand for it, in order of preference, and the Debian package of each.
struct Substitute {
    const char* family;
    const char* package;
};
struct Substitution {
    const char* family;
    std::array<Substitute, 2> substitutes;
};
constexpr std::array<Substitution, 3> kSubstitutions = {{
    {"Arial", {{{"Liberation Sans", "fonts-liberation2"}, {"Arimo", "fonts-croscore"}}}},
    {"Times New Roman", {{{"Liberation Serif", "fonts-liberation2"}, {"Tinos", "fonts-croscore"}}}},
    {"Courier New", {{{"Liberation Mono", "fonts-liberation2"}, {"Cousine", "fonts-croscore"}}}},
}};

// Single-byte codes of a code page mapped to Unicode; `defined` is false for a byte the
// code page cannot convert on its own (lead bytes of a double-byte code page, for instance).
struct CodeTable {
    std::array<char32_t, 256> unicode{};
    std::array<bool, 256> defined{};
};

CodeTable BuildCodeTable(int codePage) {
    CodeTable table;
    table.defined[0] = true; // byte 0 is U+0000 in every code page
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        bytes.push_back(static_cast<char>(b));
    try {
        std::u32string all = ToUnicode(codePage, bytes);
        if (all.size() == bytes.size()) {
            for (int b = 1; b < 256; ++b) {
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
    for (int b = 1; b < 256; ++b) {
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

bool IsControl(char32_t u) {
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

// A whole file, mapped read-only. The mapping keeps the file's bytes even once the file is
// removed or replaced (a package update renames the new file over the old).
class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() {
        if (data_) ::munmap(data_, size_);
    }

    // False when the file cannot be read or is empty.
    bool Map(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st;
        void* data = MAP_FAILED;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
            data = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        ::close(fd);
        if (data == MAP_FAILED) return false;
        data_ = data;
        size_ = static_cast<size_t>(st.st_size);
        return true;
    }

    const uint8_t* data() const { return static_cast<const uint8_t*>(data_); }
    size_t size() const { return size_; }

private:
    void* data_ = nullptr;
    size_t size_ = 0;
};

// The tag that starts a TrueType or OpenType face.
bool IsSfntTag(const uint8_t* tag) {
    static const uint8_t kTrueType[4] = {0x00, 0x01, 0x00, 0x00};
    return std::memcmp(tag, kTrueType, 4) == 0 || std::memcmp(tag, "true", 4) == 0 ||
           std::memcmp(tag, "OTTO", 4) == 0;
}

bool IsCollectionTag(const uint8_t* tag) {
    return std::memcmp(tag, "ttcf", 4) == 0;
}

bool IsSfnt(const MappedFile& bytes) {
    return bytes.size() >= 12 && (IsSfntTag(bytes.data()) || IsCollectionTag(bytes.data()));
}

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
    FreeTypeLibrary() {
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    }
    ~FreeTypeLibrary() {
        if (lib) FT_Done_FreeType(lib);
    }
};

struct FcPatternHolder {
    FcPattern* p;
    explicit FcPatternHolder(FcPattern* pattern) : p(pattern) {}
    ~FcPatternHolder() {
        if (p) FcPatternDestroy(p);
    }
    FcPatternHolder(const FcPatternHolder&) = delete;
    FcPatternHolder& operator=(const FcPatternHolder&) = delete;
};

struct FcFontSetHolder {
    FcFontSet* s;
    explicit FcFontSetHolder(FcFontSet* set) : s(set) {}
    ~FcFontSetHolder() {
        if (s) FcFontSetDestroy(s);
    }
    FcFontSetHolder(const FcFontSetHolder&) = delete;
    FcFontSetHolder& operator=(const FcFontSetHolder&) = delete;
};

std::string PatternString(FcPattern* p, const char* object, int id = 0) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, id, &s) != FcResultMatch || !s) return {};
    return reinterpret_cast<const char*>(s);
}

int PatternInt(FcPattern* p, const char* object, int fallback) {
    int v = 0;
    return FcPatternGetInteger(p, object, 0, &v) == FcResultMatch ? v : fallback;
}

// The substituted query pattern of a face name and style, ready for matching.
FcPattern* QueryPattern(const std::string& face, unsigned style) {
    FcPattern* p = FcPatternCreate();
    std::string utf8 = Utf8FromCp1252(face);
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
    FcPatternAddInteger(p, FC_WEIGHT, (style & fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, (style & fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    return p;
}

std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

int FamilyClassFromOs2(short sFamilyClass) {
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

bool IsMonoSpacing(int spacing) {
    return spacing == FC_MONO || spacing == FC_CHARCELL;
}

// The family class of a face read from its file as FreeType would give it, without opening
// the face: a TrueType or OpenType face at its table directory (monospace when the post table
// declares a fixed pitch, otherwise the OS/2 family class; an OS/2 table too short for its
// version counts as missing), a Type 1 face from the isFixedPitch entry of its clear-text part
// (monospace or 0, as it has no OS/2 table). None for any other kind of file, or when the file
// cannot be read.
std::optional<int> FileClassFromTables(const std::string& file, int index) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    auto readAt = [fd](uint64_t offset, uint8_t* into, size_t size) {
        return ::pread(fd, into, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
    };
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
        const uint32_t faces = be32(header + 8);
        const uint32_t face = static_cast<uint32_t>(index) & 0xFFFF;
        uint8_t offset[4];
        sfnt = face < faces && readAt(12 + 4 * uint64_t(face), offset, 4) &&
               readAt(start = be32(offset), header, sizeof header) && IsSfntTag(header);
    }
    if (sfnt) {
        const unsigned tables = be16(header + 4);
        std::vector<uint8_t> directory(16 * size_t(tables));
        if (readAt(start + 12, directory.data(), directory.size())) {
            bool fixedPitch = false;
            std::optional<short> familyClass;
            for (unsigned i = 0; i < tables; ++i) {
                const uint8_t* entry = directory.data() + 16 * size_t(i);
                const uint32_t at = be32(entry + 8), length = be32(entry + 12);
                if (std::memcmp(entry, "post", 4) == 0 && length >= 32) {
                    uint8_t post[4];
                    fixedPitch = readAt(uint64_t(at) + 12, post, 4) && be32(post) != 0;
                } else if (std::memcmp(entry, "OS/2", 4) == 0 && length >= 78) {
                    uint8_t os2[32];
                    if (!readAt(at, os2, sizeof os2)) continue;
                    const unsigned version = be16(os2);
                    const uint32_t needed = 78 + (version >= 1 ? 8 : 0) + (version >= 2 ? 10 : 0) +
                                            (version >= 5 ? 4 : 0);
                    if (length >= needed) familyClass = static_cast<short>(be16(os2 + 30));
                }
            }
            cls = fixedPitch ? 3 : familyClass ? FamilyClassFromOs2(*familyClass) : 0;
        }
    } else if (read) {
        // Type 1: plain text, or a binary file whose first segment is the clear text.
        const bool segmented = header[0] == 0x80 && header[1] == 0x01;
        const size_t skip = segmented ? 6 : 0;
        size_t size = 16384;
        if (segmented)
            size = std::min<size_t>(size, header[2] | (header[3] << 8) | (size_t(header[4]) << 16) |
                                              (size_t(header[5]) << 24));
        std::string text(size, '\0');
        const ssize_t got = ::pread(fd, text.data(), text.size(), static_cast<off_t>(skip));
        text.resize(got > 0 ? static_cast<size_t>(got) : 0);
        if (text.rfind("%!PS-AdobeFont", 0) == 0 || text.rfind("%!FontType", 0) == 0) {
            const size_t clearEnd = text.find("eexec");
            if (clearEnd != std::string::npos) {
                const std::string key = "/isFixedPitch";
                const size_t at = text.find(key);
                bool fixed = false;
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

class FontCache {
public:
    static FontCache& Get() {
        static FontCache cache;
        return cache;
    }

    Face& FaceFor(const std::string& name, unsigned style) {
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

    const SizeMetrics& Size(Face& face, int em) {
        if (face.lastSize && face.lastSize->em == em) return *face.lastSize;
        for (auto& s : face.sizes) {
            if (s->em == em) {
                face.lastSize = s.get();
                return *s;
            }
        }
        auto s = std::make_unique<SizeMetrics>();
        s->em = em;
        for (int c = 0; c < 256; ++c)
            s->advance[c] = face.Scale(face.advance1252[c], em);
        s->height = face.Scale(face.cellAscent, em) + face.Scale(face.cellDescent, em);
        face.lastSize = s.get();
        face.sizes.push_back(std::move(s));
        return *face.lastSize;
    }

    const CodeTable& Codes(int codePage) {
        auto it = codeTables_.find(codePage);
        if (it == codeTables_.end())
            it = codeTables_.emplace(codePage, BuildCodeTable(codePage)).first;
        return it->second;
    }

    const std::vector<FontFamily>& Families() {
        if (!families_) families_ = ListFamilies();
        return *families_;
    }

private:
    FontCache() = default;

    // fontconfig's best match, or when FreeType cannot open it the next usable face of
    // fontconfig's sorted list.
    Face& Resolve(const std::string& name, unsigned style) {
        if (!ft_.lib) throw FontDataError(name, "cannot be read: FreeType did not start");
        if (const Substitution* substitution = SubstitutionOf(name))
            return ResolveSubstituted(*substitution, style);
        FcPatternHolder query(QueryPattern(name, style));
        FcResult result = FcResultNoMatch;
        {
            FcPatternHolder match(FcFontMatch(nullptr, query.p, &result));
            if (match.p) {
                Face* f = Open(PatternString(match.p, FC_FILE), PatternInt(match.p, FC_INDEX, 0));
                if (f) return *f;
            }
        }
        FcFontSetHolder sorted(FcFontSort(nullptr, query.p, FcFalse, nullptr, &result));
        if (sorted.s) {
            for (int i = 0; i < sorted.s->nfont; ++i) {
                FcPattern* p = sorted.s->fonts[i];
                Face* f = Open(PatternString(p, FC_FILE), PatternInt(p, FC_INDEX, 0));
                if (f) return *f;
            }
        }
        throw FontDataError(name, "has no font file");
    }

    static const Substitution* SubstitutionOf(const std::string& name) {
        const std::string lower = AsciiLower(name);
        for (const Substitution& substitution : kSubstitutions)
            if (lower == AsciiLower(substitution.family)) return &substitution;
        return nullptr;
    }

    // A family the documents use: the family itself, or else the first of its substitutes
    // that is installed, whatever fontconfig's own aliases would pick. None of them installed
    // is an error naming the family and the package to install.
    Face& ResolveSubstituted(const Substitution& substitution, unsigned style) {
        if (Face* f = OpenFamily(substitution.family, style)) return *f;
        for (const Substitute& substitute : substitution.substitutes)
            if (Face* f = OpenFamily(substitute.family, style)) return *f;
        const Substitute& first = substitution.substitutes[0];
        throw FontError(std::string("The font \"") + substitution.family +
                        "\" is not installed, nor a font of the same metrics: install " +
                        first.family + " (Debian package " + first.package + ")");
    }

    // Whether a face of the configuration's font sets carries the family name (ignoring case).
    static bool Installed(const std::string& family) {
        const std::string utf8 = Utf8FromCp1252(family);
        const auto* wanted = reinterpret_cast<const FcChar8*>(utf8.c_str());
        FcConfig* config = FcConfigGetCurrent();
        for (FcSetName which : {FcSetSystem, FcSetApplication}) {
            FcFontSet* set = config ? FcConfigGetFonts(config, which) : nullptr;
            for (int i = 0; set && i < set->nfont; ++i) {
                FcChar8* name = nullptr;
                for (int id = 0;
                     FcPatternGetString(set->fonts[i], FC_FAMILY, id, &name) == FcResultMatch; ++id)
                    if (FcStrCmpIgnoreCase(name, wanted) == 0) return true;
            }
        }
        return false;
    }

    // fontconfig's best match for a family when it is a face of that very family; null when
    // the family is not installed. The caller destroys the pattern.
    static FcPattern* FamilyMatch(const std::string& family, unsigned style) {
        if (!Installed(family)) return nullptr; // no match can be of that family
        FcPatternHolder query(QueryPattern(family, style));
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, query.p, &result);
        if (!match) return nullptr;
        const std::string utf8 = Utf8FromCp1252(family);
        FcChar8* name = nullptr;
        for (int id = 0; FcPatternGetString(match, FC_FAMILY, id, &name) == FcResultMatch; ++id)
            if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(utf8.c_str())) == 0)
                return match;
        FcPatternDestroy(match);
        return nullptr;
    }

    Face* OpenFamily(const std::string& family, unsigned style) {
        FcPatternHolder match(FamilyMatch(family, style));
        if (!match.p) return nullptr;
        return Open(PatternString(match.p, FC_FILE), PatternInt(match.p, FC_INDEX, 0));
    }

    // The face of a file, opened once for the process; null when it cannot be read or is not
    // a scalable face.
    Face* Open(const std::string& file, int index) {
        if (file.empty()) return nullptr;
        auto key = std::make_pair(file, index);
        auto it = faces_.find(key);
        if (it != faces_.end()) return it->second.get();

        auto face = std::make_unique<Face>();
        face->file = file;
        face->index = index;
        if (!face->bytes.Map(file)) return nullptr;
        if (FT_New_Memory_Face(ft_.lib, face->bytes.data(),
                               static_cast<FT_Long>(face->bytes.size()), index, &face->ft) != 0) {
            face->ft = nullptr;
            return nullptr;
        }
        FT_Face ft = face->ft;
        if (!FT_IS_SCALABLE(ft) || ft->units_per_EM == 0) return nullptr;
        face->unitsPerEm = ft->units_per_EM;
        face->unicodeCmap = FT_Select_Charmap(ft, FT_ENCODING_UNICODE) == 0;
        if (!face->unicodeCmap)
            face->symbolCmap = FT_Select_Charmap(ft, FT_ENCODING_MS_SYMBOL) == 0;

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
            FT_UInt g = cp1252.defined[c] ? face->Glyph(cp1252.unicode[c], c) : 0;
            face->advance1252[c] = face->DesignAdvance(g);
        }
        Face* raw = face.get();
        faces_.emplace(std::move(key), std::move(face));
        return raw;
    }

public:
    // Family class of the face in a file, read once per file: monospace when its post table
    // declares a fixed pitch (even when fontconfig calls its spacing dual for a few wide glyphs
    // and its OS/2 class says nothing), otherwise from its OS/2 table. TrueType, OpenType and
    // Type 1 files are read at their tables only; any other face is opened with FreeType.
    int FileFamilyClass(const std::string& file, int index) {
        auto key = std::make_pair(file, index);
        auto it = classByFile_.find(key);
        if (it != classByFile_.end()) return it->second;
        std::optional<int> cls = FileClassFromTables(file, index);
        if (!cls) {
            cls = 0;
            FT_Face ft = nullptr;
            if (ft_.lib && !file.empty() && FT_New_Face(ft_.lib, file.c_str(), index, &ft) == 0) {
                auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
                if (FT_IS_FIXED_WIDTH(ft))
                    cls = 3;
                else if (os2 && os2->version != 0xFFFF)
                    cls = FamilyClassFromOs2(os2->sFamilyClass);
                FT_Done_Face(ft);
            }
        }
        classByFile_.emplace(std::move(key), *cls);
        return *cls;
    }

private:
    // Class of a matched font pattern: monospace from its spacing, otherwise from the OS/2
    // table of its file.
    int MatchFamilyClass(FcPattern* match) {
        if (IsMonoSpacing(PatternInt(match, FC_SPACING, FC_PROPORTIONAL))) return 3;
        return FileFamilyClass(PatternString(match, FC_FILE), PatternInt(match, FC_INDEX, 0));
    }

    // The families, from the configuration's own font sets (the ones a match looks through),
    // read once: every family name of every face, and the faces that carry it. A family's
    // class is that of the face a query for the family in regular weight and roman slant
    // matches; that face is one of the family's own, so the match looks at those alone, with
    // the query substituted once for all families (the family name is all that differs).
    std::vector<FontFamily> ListFamilies() {
        struct Entry {
            std::string name; // Windows-1252
            std::string utf8;
            bool mono = false;
            std::vector<FcPattern*> faces; // owned by the configuration's sets, in their order
        };
        std::map<std::string, Entry> byLower;
        FcConfig* config = FcConfigGetCurrent();
        for (FcSetName which : {FcSetSystem, FcSetApplication}) {
            FcFontSet* set = config ? FcConfigGetFonts(config, which) : nullptr;
            for (int i = 0; set && i < set->nfont; ++i) {
                FcPattern* p = set->fonts[i];
                bool mono = IsMonoSpacing(PatternInt(p, FC_SPACING, FC_PROPORTIONAL));
                FcChar8* fam = nullptr;
                for (int id = 0; FcPatternGetString(p, FC_FAMILY, id, &fam) == FcResultMatch;
                     ++id) {
                    std::string utf8 = reinterpret_cast<const char*>(fam);
                    std::string name = Cp1252FromUtf8(utf8);
                    if (name.empty() || Utf8FromCp1252(name) != utf8) continue; // not Windows-1252
                    Entry& e = byLower.try_emplace(AsciiLower(name), Entry{name, utf8, false, {}})
                                   .first->second;
                    e.mono = e.mono || mono;
                    if (e.faces.empty() || e.faces.back() != p) e.faces.push_back(p);
                }
            }
        }

        // The query of every family before its family is added: regular, roman, substituted
        // (the families the configuration adds are dropped: the match is among the family's
        // own faces, which all carry its name); the defaults come once the family is there.
        FcPatternHolder common(FcPatternCreate());
        FcPatternAddInteger(common.p, FC_WEIGHT, FC_WEIGHT_REGULAR);
        FcPatternAddInteger(common.p, FC_SLANT, FC_SLANT_ROMAN);
        FcConfigSubstitute(config, common.p, FcMatchPattern);
        FcPatternDel(common.p, FC_FAMILY);

        std::vector<FontFamily> families;
        for (auto& [lower, e] : byLower) {
            FontFamily f;
            f.name = e.name;
            if (e.mono) {
                f.familyClass = 3;
            } else {
                FcPatternHolder query(FcPatternDuplicate(common.p));
                FcPatternAddString(query.p, FC_FAMILY,
                                   reinterpret_cast<const FcChar8*>(e.utf8.c_str()));
                FcDefaultSubstitute(query.p);
                FcFontSetHolder own(FcFontSetCreate());
                for (FcPattern* face : e.faces) {
                    FcPatternReference(face);
                    FcFontSetAdd(own.s, face);
                }
                FcResult result = FcResultNoMatch;
                FcPatternHolder match(FcFontSetMatch(config, &own.s, 1, query.p, &result));
                f.familyClass = match.p ? MatchFamilyClass(match.p) : 0;
            }
            families.push_back(std::move(f));
        }

        // The names the documents ask for, when one of their substitutes is installed, with the
        // substitute's class (the families so far are in the order of `byLower`).
        for (const Substitution& substitution : kSubstitutions) {
            if (byLower.count(AsciiLower(substitution.family))) continue;
            for (const Substitute& substitute : substitution.substitutes) {
                auto it = byLower.find(AsciiLower(substitute.family));
                if (it == byLower.end()) continue;
                const size_t at = static_cast<size_t>(std::distance(byLower.begin(), it));
                families.push_back(FontFamily{substitution.family, families[at].familyClass});
                break;
            }
        }

        std::sort(families.begin(), families.end(), [](const FontFamily& a, const FontFamily& b) {
            return AsciiLower(a.name) < AsciiLower(b.name);
        });
        return families;
    }

    // Declared first so that it is destroyed after every face.
    FreeTypeLibrary ft_;
    std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces_;
    std::unordered_map<std::string, std::array<Face*, 4>> byName_;
    Face* last_ = nullptr;
    unsigned lastStyle_ = 0;
    std::string lastName_;
    std::map<int, CodeTable> codeTables_;
    std::optional<std::vector<FontFamily>> families_;
    std::map<std::pair<std::string, int>, int> classByFile_;
};

// First and last single-byte code of a code page whose character the face has a glyph for.
// Control characters (C0, DEL, C1) never count, whatever glyph a face maps them to, so a text
// face starts at the blank (32); a face covering the code page ends at 255. A face covering
// no code at all gives 0 and 0.
std::pair<int, int> CoveredRange(const Face& face, const CodeTable& codes) {
    int first = -1;
    int last = -1;
    for (int c = 0; c < 256; ++c) {
        if (!codes.defined[c] || IsControl(codes.unicode[c])) continue;
        if (face.Glyph(codes.unicode[c], c) == 0) continue;
        if (first < 0) first = c;
        last = c;
    }
    if (first < 0) return {0, 0};
    return {first, last};
}

// The font cache, fontconfig and FreeType serve one caller at a time: saves run on several
// threads at once.
std::mutex gFontsMutex;

// The metrics of a face at a size, looked up under the lock only the first times on each
// thread: the layout asks for them at every word it measures. The cache keeps every face and
// size it made to the end of the process.
const SizeMetrics& SizeOf(const std::string& face, unsigned style, int em) {
    struct Recent {
        std::string face;
        unsigned style = 0;
        int em = 0;
        const SizeMetrics* size = nullptr;
    };
    thread_local std::array<Recent, 8> recent;
    thread_local size_t replaced = 0;
    for (const Recent& entry : recent)
        if (entry.size && entry.em == em && entry.style == style && entry.face == face)
            return *entry.size;
    std::lock_guard<std::mutex> lock(gFontsMutex);
    FontCache& cache = FontCache::Get();
    const SizeMetrics& size = cache.Size(cache.FaceFor(face, style), em);
    Recent& entry = recent[replaced++ % recent.size()];
    entry.face = face;
    entry.style = style;
    entry.em = em;
    entry.size = &size;
    return size;
}

} // namespace

int TextExtent(const std::string& face, int points, unsigned style, const std::string& text) {
    if (text.empty()) return 0;
    int em = CharHeightPixels(points);
    if (em <= 0) return 0;
    const SizeMetrics& size = SizeOf(face, style, em);
    // Raw pointers: this loop runs for every word the wrapping tries, in unoptimised builds too.
    const int* advance = size.advance.data();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    int width = 0;
    while (p != end)
        width += advance[*p++];
    return width;
}

int TextHeight(const std::string& face, int points, unsigned style) {
    int em = CharHeightPixels(points);
    if (em <= 0) return 0;
    return SizeOf(face, style, em).height;
}

SfntTables GetSfntTables(const std::string& face, unsigned style) {
    std::lock_guard<std::mutex> lock(gFontsMutex);
    const Face& f = FontCache::Get().FaceFor(face, style);
    if (!IsSfnt(f.bytes)) throw FontDataError(face, "has no TrueType or OpenType font file");
    SfntTables tables;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f.ft, FT_SFNT_OS2));
    const bool hasOs2 = os2 && os2->version != 0xFFFF;
    if (hasOs2) tables.familyClass = os2->sFamilyClass;
    if (auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(f.ft, FT_SFNT_HEAD)))
        tables.bbox = {head->xMin, head->yMin, head->xMax, head->yMax};
    tables.unitsPerEm = static_cast<int>(f.unitsPerEm);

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
        m.italicAngle =
            static_cast<int>(Round(static_cast<double>(post->italicAngle) * 10.0 / 65536.0));
    } else {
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
    int missing = f.Scale(f.DesignAdvance(0), em);
    std::array<int, 256> widths{};
    for (int c = 0; c < 256; ++c) {
        FT_UInt g = (c <= last && codes.defined[c]) ? f.Glyph(codes.unicode[c], c) : 0;
        widths[c] = g ? f.Scale(f.DesignAdvance(g), em) : missing;
    }
    return widths;
}

const std::vector<FontFamily>& InstalledFamilies() {
    std::lock_guard<std::mutex> lock(gFontsMutex);
    return FontCache::Get().Families();
}

int FileFamilyClass(const std::string& file, int index) {
    std::lock_guard<std::mutex> lock(gFontsMutex);
    return FontCache::Get().FileFamilyClass(file, index);
}

std::string ResolvedFile(const std::string& face, unsigned style) {
    std::lock_guard<std::mutex> lock(gFontsMutex);
    return FontCache::Get().FaceFor(face, style).file;
}

} // namespace fonts

int CharHeightPixels(int points) {
    return static_cast<int>(Round(static_cast<double>(points) * kScreenPixelsPerInch / 72.0));
}

} // namespace tracinor
