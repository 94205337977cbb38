// SPDX-License-Identifier: GPL-3.0-or-later
// The families, read once from the configuration's own font sets, each with the class of the
// face a query for it matches; the names the documents ask for are listed with their
// substitute's class when only the substitute is installed.
#include "platform/fonts/FontFamilies.h"

#include "platform/CodePages.h"
#include "platform/fonts/FontCache.h"
#include "platform/fonts/FontLookup.h"
#include "platform/fonts/FontTables.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace tracinor {
namespace fonts {
namespace {

bool IsMonoSpacing(int spacing) {
    return spacing == FC_MONO || spacing == FC_CHARCELL;
}

// The classes of the files already read, and the list once built; used with gFontsMutex held.
std::map<std::pair<std::string, int>, int>& ClassByFile() {
    static std::map<std::pair<std::string, int>, int> classByFile;
    return classByFile;
}

std::optional<std::vector<FontFamily>>& Families() {
    static std::optional<std::vector<FontFamily>> families;
    return families;
}

// Family class of a face FreeType opened.
int FaceFamilyClass(FT_Face ft) {
    if (FT_IS_FIXED_WIDTH(ft)) return 3;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    return os2 && os2->version != 0xFFFF ? FamilyClassFromOs2(os2->sFamilyClass) : 0;
}

// Family class of the face in a file, read once per file: monospace when its post table
// declares a fixed pitch (even when fontconfig calls its spacing dual for a few wide glyphs
// and its OS/2 class says nothing), otherwise from its OS/2 table. A face the font cache
// opened to measure gives it from its own tables; TrueType, OpenType and Type 1 files are
// read at their tables only; any other face is opened with FreeType. Called with gFontsMutex
// held.
int LockedFileFamilyClass(FontCache& cache, const std::string& file, int index) {
    auto& classByFile = ClassByFile();
    auto key = std::make_pair(file, index);
    auto it = classByFile.find(key);
    if (it != classByFile.end()) return it->second;
    std::optional<int> cls;
    if (const Face* face = cache.Opened(file, index))
        cls = FaceFamilyClass(face->ft);
    else
        cls = FileClassFromTables(file, index);
    if (!cls) {
        cls = 0;
        cache.CheckLibrary();
        FT_Library lib = cache.Library();
        FT_Face ft = nullptr;
        FT_Error opened = FT_Err_Cannot_Open_Resource;
        if (lib && !file.empty()) opened = FT_New_Face(lib, file.c_str(), index, &ft);
        if (opened == FT_Err_Out_Of_Memory) throw std::bad_alloc();
        if (opened == FT_Err_Ok) {
            cls = FaceFamilyClass(ft);
            FT_Done_Face(ft);
        }
    }
    classByFile.emplace(std::move(key), *cls);
    return *cls;
}

// Class of a matched font pattern: monospace from its spacing, otherwise from the OS/2
// table of its file.
int MatchFamilyClass(FontCache& cache, FcPattern* match) {
    if (IsMonoSpacing(PatternInt(match, FC_SPACING, FC_PROPORTIONAL))) return 3;
    return LockedFileFamilyClass(cache, PatternString(match, FC_FILE),
                                 PatternInt(match, FC_INDEX, 0));
}

// The families, from the configuration's own font sets (the ones a match looks through),
// read once: every family name of every face, and the faces that carry it. A family's
// class is that of the face a query for the family in regular weight and roman slant
// matches; that face is one of the family's own, so the match looks at those alone, with
// the query substituted once for all families (the family name is all that differs).
// Called with gFontsMutex held.
std::vector<FontFamily> ListFamilies(FontCache& cache) {
    struct Entry {
        std::string name; // Windows-1252
        std::string utf8;
        bool mono = false;
        std::vector<FcPattern*> faces; // owned by the configuration's sets, in their order
    };
    std::map<std::string, Entry> byLower;
    RequireMemory();
    FcConfig* config = CurrentConfig();
    for (FcSetName which : {FcSetSystem, FcSetApplication}) {
        FcFontSet* set = FcConfigGetFonts(config, which);
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* p = set->fonts[i];
            bool mono = IsMonoSpacing(PatternInt(p, FC_SPACING, FC_PROPORTIONAL));
            FcChar8* fam = nullptr;
            for (int id = 0; FcPatternGetString(p, FC_FAMILY, id, &fam) == FcResultMatch; ++id) {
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
    FcPatternHolder common(Allocated(FcPatternCreate()));
    Allocated(FcPatternAddInteger(common.p, FC_WEIGHT, FC_WEIGHT_REGULAR));
    Allocated(FcPatternAddInteger(common.p, FC_SLANT, FC_SLANT_ROMAN));
    Allocated(FcConfigSubstitute(config, common.p, FcMatchPattern));
    FcPatternDel(common.p, FC_FAMILY);

    std::vector<FontFamily> families;
    for (auto& [lower, e] : byLower) {
        FontFamily f;
        f.name = e.name;
        if (e.mono) {
            f.familyClass = 3;
        } else {
            FcPatternHolder query(Allocated(FcPatternDuplicate(common.p)));
            Allocated(FcPatternAddString(query.p, FC_FAMILY,
                                         reinterpret_cast<const FcChar8*>(e.utf8.c_str())));
            FcDefaultSubstitute(query.p);
            FcFontSetHolder own(Allocated(FcFontSetCreate()));
            for (FcPattern* face : e.faces) {
                FcPatternReference(face);
                if (!FcFontSetAdd(own.s, face)) {
                    FcPatternDestroy(face); // the reference just taken
                    throw std::bad_alloc();
                }
            }
            FcResult result = FcResultNoMatch;
            FcPatternHolder match(FcFontSetMatch(config, &own.s, 1, query.p, &result));
            if (result == FcResultOutOfMemory) throw std::bad_alloc();
            f.familyClass = match.p ? MatchFamilyClass(cache, match.p) : 0;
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

} // namespace

const std::vector<FontFamily>& InstalledFamilies() {
    std::lock_guard<std::mutex> lock(gFontsMutex);
    std::optional<std::vector<FontFamily>>& families = Families();
    if (!families) families = ListFamilies(FontCache::Get());
    return *families;
}

int FileFamilyClass(const std::string& file, int index) {
    std::lock_guard<std::mutex> lock(gFontsMutex);
    return LockedFileFamilyClass(FontCache::Get(), file, index);
}

} // namespace fonts
} // namespace tracinor
