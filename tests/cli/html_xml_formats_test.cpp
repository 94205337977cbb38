// The headless front end saves HTML and XML: every table, the picture beside the document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

int RunExport(const std::string& folder, const std::string& args) {
    return tracinor::test_support::RunProgram("cd '" + folder + "' && " +
                                              std::string(TRACINOR_EXPORT_EXE) + " " + args +
                                              " >/dev/null")
        .status;
}

class HtmlXmlFormats : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "saved");
        fs::create_directories(root_ / "cwd");
    }
    tracinor::test_support::TempFolder root_;
};

TEST_F(HtmlXmlFormats, EveryTableSavesBothFormatsWithThePictureBesideTheDocument) {
    const fs::path saved = root_ / "saved";
    for (int table = 1; table <= 4; ++table) {
        const std::string number = std::to_string(table);
        const fs::path htm = saved / ('t' + number);
        EXPECT_EQ(RunExport((root_ / "cwd").string(), number + " htm '" + htm.string() + "'"), 0);
        EXPECT_TRUE(fs::exists(htm.string() + ".htm")) << table;
        if (table <= 3) {
            const fs::path xml = saved / ('t' + number + ".xml");
            EXPECT_EQ(RunExport((root_ / "cwd").string(), number + " xml '" + xml.string() + "'"),
                      0);
            std::ifstream in(xml, std::ios::binary);
            std::string first;
            std::getline(in, first);
            EXPECT_EQ(first, "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r") << table;
        }
    }
    EXPECT_TRUE(fs::exists(saved / "RpImage4.jpg"));
    EXPECT_TRUE(fs::is_empty(root_ / "cwd"));
    // The dictionary has no XML type.
    EXPECT_EQ(RunExport((root_ / "cwd").string(), "4 xml '" + (saved / "d.xml").string() + "'"), 2);
    EXPECT_FALSE(fs::exists(saved / "d.xml"));
}

} // namespace
