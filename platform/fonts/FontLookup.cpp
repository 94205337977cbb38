// SPDX-License-Identifier: GPL-3.0-or-later
// How a face name resolves.
//
// A face name and the bold/italic bits resolve through fontconfig (family, weight, slant) to
// the best match's file and face index. "Arial", "Times New Roman" and "Courier New", the
// families the documents are laid out in, resolve by a list of our own (kSubstitutions) to the
// family itself or a face of the same metrics (Liberation Sans or Arimo, Liberation Serif or
// Tinos, Liberation Mono or Cousine), whatever fontconfig's aliases say; when none of them is
// installed, resolving raises an error naming the family and its package, since any other
// face would lay the documents out wrongly. Any other unknown name reaches fontconfig's
// fallback face, so that measuring other text never fails for a missing face. Resolution uses
// the process's current fontconfig configuration, the one the window's toolkit uses as well,
// so that faces added there for the application resolve here.
#include "platform/fonts/FontLookup.h"

#include "platform/CodePages.h"
#include "platform/fonts/FontStyle.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tracinor {
namespace fonts {
namespace {

constexpr const char* kFontDataError = "GetFontData error";

// The substituted query pattern of a face name and style, ready for matching.
FcPattern* QueryPattern(const std::string& face, unsigned style) {
    CurrentConfig(); // fontconfig started with room to spare
    RequireMemory();
    FcPatternHolder query(Allocated(FcPatternCreate()));
    FcPattern* p = query.p;
    std::string utf8 = Utf8FromCp1252(face);
    Allocated(FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str())));
    Allocated(
        FcPatternAddInteger(p, FC_WEIGHT, (style & fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR));
    Allocated(
        FcPatternAddInteger(p, FC_SLANT, (style & fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN));
    Allocated(FcConfigSubstitute(nullptr, p, FcMatchPattern));
    FcDefaultSubstitute(p);
    query.p = nullptr;
    return p;
}

// A match's result: out of memory is raised, no match gives null.
FcPattern* Matched(FcPattern* match, FcResult result) {
    if (result == FcResultOutOfMemory) {
        if (match) FcPatternDestroy(match);
        throw std::bad_alloc();
    }
    return match;
}

const Substitution* SubstitutionOf(const std::string& name) {
    const std::string lower = AsciiLower(name);
    for (const Substitution& substitution : kSubstitutions)
        if (lower == AsciiLower(substitution.family)) return &substitution;
    return nullptr;
}

// Whether a face of the configuration's font sets carries the family name (ignoring case).
bool Installed(const std::string& family) {
    const std::string utf8 = Utf8FromCp1252(family);
    const auto* wanted = reinterpret_cast<const FcChar8*>(utf8.c_str());
    FcConfig* config = CurrentConfig();
    for (FcSetName which : {FcSetSystem, FcSetApplication}) {
        FcFontSet* set = FcConfigGetFonts(config, which);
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
FcPattern* FamilyMatch(const std::string& family, unsigned style) {
    if (!Installed(family)) return nullptr; // no match can be of that family
    FcPatternHolder query(QueryPattern(family, style));
    FcResult result = FcResultNoMatch;
    FcPattern* match = Matched(FcFontMatch(nullptr, query.p, &result), result);
    if (!match) return nullptr;
    const std::string utf8 = Utf8FromCp1252(family);
    FcChar8* name = nullptr;
    for (int id = 0; FcPatternGetString(match, FC_FAMILY, id, &name) == FcResultMatch; ++id)
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(utf8.c_str())) == 0)
            return match;
    FcPatternDestroy(match);
    return nullptr;
}

// Offers the face fontconfig matches for the family, when it is of that family.
bool OpenFamily(const std::string& family, unsigned style, const FaceOpener& open) {
    FcPatternHolder match(FamilyMatch(family, style));
    if (!match.p) return false;
    return open(PatternString(match.p, FC_FILE), PatternInt(match.p, FC_INDEX, 0));
}

// A family the documents use: the family itself, or else the first of its substitutes
// that is installed, whatever fontconfig's own aliases would pick. None of them installed
// is an error naming the family and the package to install.
void ResolveSubstituted(const Substitution& substitution, unsigned style, const FaceOpener& open) {
    if (OpenFamily(substitution.family, style, open)) return;
    for (const Substitute& substitute : substitution.substitutes)
        if (OpenFamily(substitute.family, style, open)) return;
    ThrowIfShortOfResources();
    const Substitute& first = substitution.substitutes[0];
    throw FontError(std::string("The font \"") + substitution.family +
                    "\" is not installed, nor a font of the same metrics: install " + first.family +
                    " (Debian package " + first.package + ")");
}

} // namespace

void Allocated(FcBool done) {
    if (!done) throw std::bad_alloc();
}

void ThrowIfShortOf(int error) {
    if (error == ENOMEM) throw std::bad_alloc();
    if (error == EMFILE || error == ENFILE)
        throw FontError("Cannot read the fonts. " + SystemMessage(error));
}

namespace {

// Address space that covers what fontconfig's substitution or matching allocates, and what its
// start-up does (reading its configuration and mapping its caches, about 4 MiB here).
constexpr size_t kAddressSpace = size_t{4} << 20;
constexpr size_t kStartAddressSpace = size_t{16} << 20;

} // namespace

void RequireMemory(size_t bytes) {
    void* probe =
        ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED) throw std::bad_alloc();
    ::munmap(probe, bytes);
}

void RequireMemory() {
    RequireMemory(kAddressSpace);
}

void ThrowIfShortOfResources() {
    // fontconfig holds a configuration file open with the folders and files it includes, and
    // maps its caches: two or three descriptors at once (four are tried here) and some address
    // space (RequireMemory).
    constexpr int kDescriptors = 4;
    int taken[kDescriptors];
    int count = 0;
    int error = 0;
    for (; count < kDescriptors; ++count) {
        taken[count] = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (taken[count] < 0) {
            error = errno;
            break;
        }
    }
    while (count > 0)
        ::close(taken[--count]);
    ThrowIfShortOf(error);
    RequireMemory();
}

FcConfig* CurrentConfig() {
    // fontconfig starts at its first use; a start that fails (its configuration or font list
    // could not be read) leaves no configuration. Called with the fonts lock held.
    static bool started = false;
    if (!started) RequireMemory(kStartAddressSpace);
    FcConfig* config = FcConfigGetCurrent();
    if (!config) {
        ThrowIfShortOfResources();
        throw std::bad_alloc();
    }
    started = true;
    return config;
}

FontError FontDataError(const std::string& face, const std::string& what) {
    return FontError(std::string(kFontDataError) + ": \"" + face + "\" " + what);
}

std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string PatternString(FcPattern* p, const char* object, int id) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, id, &s) != FcResultMatch || !s) return {};
    return reinterpret_cast<const char*>(s);
}

int PatternInt(FcPattern* p, const char* object, int fallback) {
    int v = 0;
    return FcPatternGetInteger(p, object, 0, &v) == FcResultMatch ? v : fallback;
}

// fontconfig's best match, or when it cannot be opened the next usable face of fontconfig's
// sorted list.
void ResolveFace(const std::string& name, unsigned style, const FaceOpener& open) {
    if (const Substitution* substitution = SubstitutionOf(name))
        return ResolveSubstituted(*substitution, style, open);
    FcPatternHolder query(QueryPattern(name, style));
    FcResult result = FcResultNoMatch;
    {
        FcPatternHolder match(Matched(FcFontMatch(nullptr, query.p, &result), result));
        if (match.p && open(PatternString(match.p, FC_FILE), PatternInt(match.p, FC_INDEX, 0)))
            return;
    }
    FcFontSetHolder sorted(FcFontSort(nullptr, query.p, FcFalse, nullptr, &result));
    if (result == FcResultOutOfMemory) throw std::bad_alloc();
    if (sorted.s) {
        for (int i = 0; i < sorted.s->nfont; ++i) {
            FcPattern* p = sorted.s->fonts[i];
            if (open(PatternString(p, FC_FILE), PatternInt(p, FC_INDEX, 0))) return;
        }
    }
    ThrowIfShortOfResources();
    throw FontDataError(name, "has no font file");
}

} // namespace fonts
} // namespace tracinor
