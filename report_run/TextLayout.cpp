// SPDX-License-Identifier: GPL-3.0-or-later
#include "report_run/TextLayout.h"

#include <string_view>

namespace tracinor {
namespace {

std::vector<std::string> Paragraphs(const std::string& caption) {
    if (caption.find('\r') == std::string::npos && caption.find('\n') == std::string::npos)
        return {caption};
    std::vector<std::string> paragraphs(1);
    for (char c : caption) {
        if (c == '\n') continue;
        if (c == '\r')
            paragraphs.emplace_back();
        else
            paragraphs.back() += c;
    }
    return paragraphs;
}

// The words of a paragraph, each with the blank or hyphen that ends it; they point into it.
std::vector<std::string_view> Words(std::string_view paragraph) {
    std::vector<std::string_view> words;
    size_t start = 0;
    for (size_t at = 0; at < paragraph.size(); ++at) {
        if (paragraph[at] == ' ' || paragraph[at] == '-') {
            words.push_back(paragraph.substr(start, at + 1 - start));
            start = at + 1;
        }
    }
    if (start < paragraph.size()) words.push_back(paragraph.substr(start));
    return words;
}

} // namespace

std::vector<std::string> FormatLines(const std::string& caption, int widthPixels, bool autoSize,
                                     bool wordWrap, const TextMeasure& measure) {
    std::vector<std::string> lines;
    // What is measured is made in one buffer, not a new string each time: a page measures
    // thousands of words.
    std::string probe;
    auto fits = [&](std::string_view text, std::string_view more) {
        probe.assign(text);
        probe.append(more);
        return measure(probe) + 1 <= widthPixels;
    };
    // A word that starts a line keeps as many leading characters as fit.
    auto startLine = [&](std::string_view word) {
        if (fits(word, {})) return std::string(word);
        std::string kept;
        for (char c : word) {
            if (!fits(kept, std::string_view(&c, 1))) break;
            kept += c;
        }
        return kept;
    };

    for (const std::string& paragraph : Paragraphs(caption)) {
        if (autoSize) {
            lines.push_back(paragraph);
            continue;
        }
        std::string line;
        bool lineStarted = false;
        for (const std::string_view word : Words(paragraph)) {
            if (!lineStarted) {
                line = startLine(word);
                lineStarted = true;
            } else if (fits(line, word)) {
                line += word;
            } else {
                lines.push_back(line);
                if (!wordWrap) return lines;
                line = startLine(word);
            }
        }
        lines.push_back(line);
        if (!wordWrap) return lines;
    }
    return lines;
}

} // namespace tracinor
