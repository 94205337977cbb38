// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Font services on fontconfig + FreeType: the measurements the report layer and the filters
// ask of the installed fonts. Texts are Windows-1252 bytes unless a code page is given.
//
// The public face of the font sources: it includes the style bits (FontStyle.h), the font-file
// tables (FontTables.h) and the installed families (FontFamilies.h). Behind them lie the family
// lookup with its substitution list (FontLookup.h) and the metrics cache with the fonts lock
// (FontCache.h), which only this folder's sources include.
//
// All queries open a face once (per face name and bold/italic style) and keep it; a measurement
// never reopens a file. "Arial", "Times New Roman" and "Courier New" resolve to themselves or
// to a face of the same metrics: Liberation Sans or Arimo, Liberation Serif or Tinos,
// Liberation Mono or Cousine (packages fonts-liberation2, fonts-croscore); with none of them
// installed a query raises FontError naming the family and the package. Underline and
// strike-out bits do not change any measurement.
//
// Threading: every function here may be called on any thread. The font cache, fontconfig and
// FreeType are behind one lock, the fonts lock (gFontsMutex, FontCache.h), which each function
// takes for what it reads of them; nothing a caller gets back is shared with another call but
// the list of InstalledFamilies, which never changes once built.
#include "platform/fonts/FontFamilies.h"
#include "platform/fonts/FontStyle.h"
#include "platform/fonts/FontTables.h"

#include <string>

namespace tracinor {
namespace fonts {

// Width in pixels of `text` (Windows-1252) at `points` and 96 pixels per inch: the sum of each
// glyph's advance rounded to a whole pixel; no kerning. Takes the fonts lock only the first
// times a thread measures a face, style and size (each thread keeps the last few it used).
int TextExtent(const std::string& face, int points, unsigned style, const std::string& text);

// Height in pixels of "W": ascent + descent of the face at that size, each in whole pixels,
// as a screen font reports its cell height. Locks as TextExtent does.
int TextHeight(const std::string& face, int points, unsigned style);

// The file fontconfig resolved a face to (for diagnostics and tests). Takes the fonts lock.
std::string ResolvedFile(const std::string& face, unsigned style);

} // namespace fonts
} // namespace tracinor
