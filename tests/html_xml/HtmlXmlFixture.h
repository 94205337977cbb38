#pragma once
// Small fixtures of the HTML and XML filter tests: temporary folders, files, external readers,
// and a filter that records the texts a run sends.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "report_run/ExportFilter.h"

namespace tracinor::testing_html_xml {

namespace fs = std::filesystem;

// A temporary folder removed at the end of the test.
class TempFolder {
public:
    explicit TempFolder(const std::string& tag = "") {
        path_ = fs::temp_directory_path() /
                ("tracinor-html-xml-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + tag);
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& Path() const { return path_; }
    // The names of the folder's files, sorted.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path path_;
};

// Works in another current folder for the length of a scope.
class CurrentFolder {
public:
    explicit CurrentFolder(const fs::path& path) : previous_(fs::current_path()) {
        fs::current_path(path);
    }
    ~CurrentFolder() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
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

struct ProgramResult {
    int status = -1;
    std::string out;
};

// Runs a shell command, its standard output captured, standard error left to the test log.
inline ProgramResult RunProgram(const std::string& command) {
    ProgramResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 65536> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// True when the program is on the path; a reader test fails with a clear message otherwise.
inline bool HaveProgram(const std::string& name) {
    return RunProgram("command -v " + name + " >/dev/null 2>&1").status == 0;
}

// Records every text line of a run.
class TextRecorder : public TRpExportFilter {
public:
    TextRecorder() : TRpExportFilter("") {}
    void TextOut(double x, double y, const TRpFont& font, TColor, TAlignment alignment,
                 const std::string& text) override {
        items.push_back({x, y, font, alignment, text});
    }
    struct Item {
        double x, y;
        TRpFont font;
        TAlignment alignment;
        std::string text;
    };
    std::vector<Item> items;
};

// A filter whose run fails with "disk full" on its `failingText`-th text line.
template <class Filter, int failingText> class FailingOnText : public Filter {
public:
    using Filter::Filter;
    void TextOut(double x, double y, const TRpFont& font, TColor back, TAlignment alignment,
                 const std::string& text) override {
        if (++texts_ == failingText) throw FileError("disk full");
        Filter::TextOut(x, y, font, back, alignment, text);
    }

private:
    int texts_ = 0;
};

} // namespace tracinor::testing_html_xml
