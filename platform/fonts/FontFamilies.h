// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The installed font families, as the RTF filter lists them in its font table.
//
// Threading: any thread. Both functions take the fonts lock (gFontsMutex, FontCache.h); the
// list InstalledFamilies gives never changes once built, so it is read without the lock.
#include <string>
#include <vector>

namespace tracinor {

struct FontFamily {
    std::string name;    // Windows-1252 bytes
    int familyClass = 0; // 0 any, 1 serif, 2 sans serif, 3 monospace, 4 script, 5 decorative
};

namespace fonts {

// The installed families, de-duplicated ignoring case, sorted ignoring case. "Arial", "Times
// New Roman" and "Courier New" are listed too when one of their substitutes is installed.
// Built once, at the first call, from one pass over fontconfig's font sets; later calls give
// that same list for the process.
const std::vector<FontFamily>& InstalledFamilies();

// The family class of the face a font file holds (face `index` of a collection), as the
// font list gives it: 3 for a fixed pitch, otherwise from the OS/2 family class.
int FileFamilyClass(const std::string& file, int index);

} // namespace fonts
} // namespace tracinor
