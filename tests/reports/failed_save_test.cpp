#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "catalog/TableReports.h"
#include "platform/Errors.h"
#include "platform/OutputFile.h"
#include "tests/support/LineFilter.h"

namespace tracinor {
namespace {

namespace fs = std::filesystem;

class FailedSave : public ::testing::Test {
protected:
    void SetUp() override {
        folder =
            fs::temp_directory_path() /
            ("tracinor-save-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        target = (folder / "TRACINOR_Les intervalles.txt").string();
    }
    void TearDown() override { fs::remove_all(folder); }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path folder;
    std::string target;
    TTableReports reports;
};

TEST_F(FailedSave, AWriteErrorLeavesNoFileAndTheReportUsable) {
    {
        LineFilter failing(target, 10);
        EXPECT_THROW(reports.Export(2, failing), FileError);
    } // the command releases its filter
    EXPECT_TRUE(Files().empty()) << "no partial or temporary file";
    EXPECT_FALSE(reports.ReportFiches.Exporting());
    EXPECT_EQ(reports.ReportFiches.ExportFilter(), nullptr);

    LineFilter working(target, -1);
    reports.Export(2, working);
    EXPECT_EQ(Files(), std::vector<std::string>{"TRACINOR_Les intervalles.txt"});
    EXPECT_NE(Read(target).find("Intervalle PP\r\n"), std::string::npos);
}

TEST_F(FailedSave, AFailedSaveKeepsTheFileItWouldHaveReplaced) {
    std::ofstream(target, std::ios::binary) << "kept";
    {
        LineFilter failing(target, 3);
        EXPECT_THROW(reports.Export(2, failing), FileError);
    }
    EXPECT_EQ(Read(target), "kept");
    EXPECT_EQ(Files().size(), 1u);
}

TEST_F(FailedSave, AFileThatCannotBeCreatedFailsInStart) {
    LineFilter filter((folder / "missing" / "x.txt").string(), -1);
    try {
        reports.Export(2, filter);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"", 0), 0u) << e.what();
    }
    EXPECT_FALSE(filter.Active());
    EXPECT_FALSE(reports.ReportFiches.Exporting());
}

} // namespace
} // namespace tracinor
