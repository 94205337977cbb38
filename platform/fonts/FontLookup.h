// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Family lookup, for the font sources of this folder only (it needs fontconfig's headers): the
// query of a face name and style, the families the documents are laid out in with the faces of
// the same metrics that stand for them, and the order in which the files a name may resolve to
// are tried.
//
// Threading: fontconfig serves one caller at a time, so every function here that reaches
// fontconfig is called with the fonts lock held (gFontsMutex, FontCache.h), on any thread.
// kSubstitutions, AsciiLower and FontDataError touch no shared state.
#include "platform/Errors.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <functional>
#include <new>
#include <string>

namespace tracinor {
namespace fonts {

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
inline constexpr std::array<Substitution, 3> kSubstitutions = {{
    {"Arial", {{{"Liberation Sans", "fonts-liberation2"}, {"Arimo", "fonts-croscore"}}}},
    {"Times New Roman", {{{"Liberation Serif", "fonts-liberation2"}, {"Tinos", "fonts-croscore"}}}},
    {"Courier New", {{{"Liberation Mono", "fonts-liberation2"}, {"Cousine", "fonts-croscore"}}}},
}};

// "GetFontData error", naming the face asked for and what is wrong with it.
FontError FontDataError(const std::string& face, const std::string& what);

// What a library result tells of the process's resources. fontconfig and FreeType answer a
// failed allocation with a null result, FcFalse or FT_Err_Out_Of_Memory: each is raised as
// std::bad_alloc ("Out of memory"), never taken for a face that is not installed.
template <typename T> T* Allocated(T* result) {
    if (!result) throw std::bad_alloc();
    return result;
}
void Allocated(FcBool done);

// Raises the error of a file the fonts could not be opened for when it is the process's lack
// of resources: ENOMEM as std::bad_alloc, EMFILE and ENFILE as FontError "Cannot read the
// fonts. Too many open files"; any other error returns.
void ThrowIfShortOf(int error);

// Raises std::bad_alloc unless the process has room for what fontconfig allocates to start, to
// substitute a query or to match it. fontconfig does not check every allocation it makes there
// (a failed one crashes the process), so each of those calls is made only with room to spare.
void RequireMemory();
void RequireMemory(size_t bytes);

// Raises as ThrowIfShortOf when the process lacks what fontconfig needs to read its
// configuration and font list (a few descriptors, some address space), which fontconfig does
// not report: called before a face is reported as not installed. Returns otherwise.
void ThrowIfShortOfResources();

// The process's current fontconfig configuration, fontconfig started at the first call; a start
// that leaves none raises as ThrowIfShortOfResources, else std::bad_alloc.
FcConfig* CurrentConfig();

// ASCII letters in lower case, other bytes as they are: the comparison of family names.
std::string AsciiLower(std::string s);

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

// A string or integer value of a pattern; empty, or `fallback`, when the pattern has none.
std::string PatternString(FcPattern* p, const char* object, int id = 0);
int PatternInt(FcPattern* p, const char* object, int fallback);

// Offered a font file and a face index of it; true when the caller could open that face.
using FaceOpener = std::function<bool(const std::string& file, int index)>;

// Offers `open` the faces a name (Windows-1252) and bold/italic style resolve to, in order,
// until it accepts one. "Arial", "Times New Roman" and "Courier New" (any case) offer the family
// itself, else the first of its substitutes that is installed, whatever fontconfig's own aliases
// would pick, and raise FontError naming the family and its package when none is installed.
// Any other name offers fontconfig's best match, then the rest of fontconfig's sorted list, and
// raises FontDataError "has no font file" when `open` takes none of them.
void ResolveFace(const std::string& name, unsigned style, const FaceOpener& open);

} // namespace fonts
} // namespace tracinor
