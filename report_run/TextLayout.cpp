// SPDX-License-Identifier: GPL-3.0-or-later
#include "report_run/TextLayout.h"

namespace tracinor {
namespace {

std::vector<std::string> Paragraphs(const std::string& caption) {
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

std::vector<std::string> Words(const std::string& paragraph) {
    std::vector<std::string> words;
    std::string word;
    for (char c : paragraph) {
        word += c;
        if (c == ' ' || c == '-') {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

} // namespace

std::vector<std::string> FormatLines(const std::string& caption, int widthPixels, bool autoSize,
                                     bool wordWrap, const TextMeasure& measure) {
    std::vector<std::string> lines;
    auto fits = [&](const std::string& text) { return measure(text) + 1 <= widthPixels; };
    // A word that starts a line keeps as many leading characters as fit.
    auto startLine = [&](const std::string& word) {
        if (fits(word)) return word;
        std::string kept;
        for (char c : word) {
            if (!fits(kept + c)) break;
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
        for (const std::string& word : Words(paragraph)) {
            if (!lineStarted) {
                line = startLine(word);
                lineStarted = true;
            } else if (fits(line + word)) {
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
