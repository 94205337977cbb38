// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines a text control prints: line feeds dropped, paragraphs split at carriage returns,
// words wrapped to the control's width.
#include <functional>
#include <string>
#include <vector>

namespace tracinor {

// Width of a text in screen pixels.
using TextMeasure = std::function<int(const std::string&)>;

// Formats `caption` into lines for a control `widthPixels` wide. A word (ending with and
// including a blank or hyphen) joins the line while measure(line + word) + 1 <= widthPixels.
std::vector<std::string> FormatLines(const std::string& caption, int widthPixels, bool autoSize,
                                     bool wordWrap, const TextMeasure& measure);

} // namespace tracinor
