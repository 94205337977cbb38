// SPDX-License-Identifier: GPL-3.0-or-later
// The records an AT-SPI client of the screen tests writes: one line per fact, its fields separated
// by tabs, the first field the fact's kind.
#pragma once

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

namespace tracinor::test_support {

using Fields = std::vector<std::string>;

// The records of the file, each line's fields (a line ending in a tab has an empty last field) by
// the line's kind.
inline std::map<std::string, std::vector<Fields>>
ReadSessionRecords(const std::filesystem::path& file) {
    std::map<std::string, std::vector<Fields>> records;
    std::istringstream lines(ReadFile(file));
    for (std::string line; std::getline(lines, line);) {
        Fields fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        if (!line.empty() && line.back() == '\t') fields.emplace_back();
        if (!fields.empty()) records[fields[0]].push_back(fields);
    }
    return records;
}

} // namespace tracinor::test_support
