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
#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"

namespace tracinor::testing_html_xml {

namespace fs = std::filesystem;
using test_support::CrLfLines;
using test_support::HaveProgram;
using test_support::ProgramResult;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::TempFolder;
using test_support::WriteFile;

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
