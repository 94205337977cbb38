// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files and folders of the tests: a temporary folder per test or suite, whole-file reads and
// writes, and the lines of a text whose lines end in CR LF.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace tracinor::test_support {

// A temporary folder of the running test (of the running suite, when made before its tests),
// removed with everything in it when it goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& tag = "") {
        const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
        std::string name;
        if (const auto* test = unit.current_test_info())
            name = std::string(test->test_suite_name()) + "-" + test->name();
        else if (const auto* suite = unit.current_test_suite())
            name = suite->name();
        name += tag;
        // Parameterised tests have "/" in their names; the folder is one level below /tmp.
        std::replace(name.begin(), name.end(), '/', '-');
        path_ = std::filesystem::temp_directory_path() /
                ("tracinor-" + std::to_string(getpid()) + "-" + name);
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored; // a test that failed half-way may have left it unremovable
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& Path() const { return path_; }
    operator const std::filesystem::path&() const { return path_; }
    // The names of the folder's files, sorted.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

// The bytes of a file; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The same, as unsigned bytes.
inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    const std::string bytes = ReadFile(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The lines of a text whose lines end in carriage return and line feed.
inline std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    for (size_t end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2)
        lines.push_back(text.substr(pos, end - pos));
    if (pos < text.size()) lines.push_back(text.substr(pos));
    return lines;
}

} // namespace tracinor::test_support
