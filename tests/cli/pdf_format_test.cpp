// Saving PDF from the command line, as the save command does.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalog/TableCatalog.h"
#include "tests/support/Programs.h"

namespace {

namespace fs = std::filesystem;

using tracinor::test_support::ProgramResult;

// Runs a shell command, its standard error joined to its output.
ProgramResult Shell(const std::string& command) {
    return tracinor::test_support::RunProgram(command + " 2>&1");
}

class PdfFormat : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("tracinor-cli-pdf-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(PdfFormat, EveryTableOffersPdf) {
    for (int page = 1; page <= 4; ++page) {
        const tracinor::SaveFileType* type = tracinor::TableOfPage(page).FindFileType("pdf");
        ASSERT_NE(type, nullptr) << page;
        EXPECT_TRUE(type->Create) << page;
    }
}

TEST_F(PdfFormat, SavesEveryTableAsACheckedPdf) {
    ASSERT_EQ(Shell("command -v qpdf").status, 0) << "install the Debian package qpdf";
    for (const char* table : {"1", "intervalles", "3", "dictionnaire"}) {
        const fs::path file = folder / (std::string("table-") + table); // extension added
        const ProgramResult run =
            Shell(std::string(TRACINOR_EXPORT_EXE) + " " + table + " pdf '" + file.string() + "'");
        ASSERT_EQ(run.status, 0) << run.output;
        const fs::path saved = file.string() + ".pdf";
        EXPECT_EQ(run.output, saved.string() + "\n");
        const ProgramResult check = Shell("qpdf --check '" + saved.string() + "'");
        EXPECT_EQ(check.status, 0) << check.output;
    }
}

// A file that cannot be created: one line of error, exit status 1, nothing written.
TEST_F(PdfFormat, UncreatableFileFailsWithOneLine) {
    const fs::path file = folder / "missing" / "x.pdf";
    const ProgramResult run =
        Shell(std::string(TRACINOR_EXPORT_EXE) + " 2 pdf '" + file.string() + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_EQ(run.output.rfind("tracinor-export: ", 0), 0u) << run.output;
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

} // namespace
