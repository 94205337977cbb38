// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fonts/Fonts.h"

#include "platform/fonts/FontCache.h"

#include <mutex>

namespace tracinor {
namespace fonts {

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

std::string ResolvedFile(const std::string& face, unsigned style) {
    std::lock_guard<std::mutex> lock(gFontsMutex);
    return FontCache::Get().FaceFor(face, style).file;
}

} // namespace fonts
} // namespace tracinor
