// SPDX-License-Identifier: GPL-3.0-or-later
// A filter writes where the caller of the save says: every file of a save, the HTML page's
// picture included, is opened through the place the caller hands the filter.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "catalog/Catalog.h"
#include "platform/files/OutputFile.h"
#include "platform/files/OutputPlace.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

// Lone files, each path opened noted.
class NotingPlace : public tracinor::OutputPlace {
public:
    std::unique_ptr<tracinor::OutputFile> OpenFile(const std::string& path) const override {
        opened.insert(fs::path(path).filename().string());
        return tracinor::LoneFiles().OpenFile(path);
    }
    mutable std::set<std::string> opened;
};

TEST(OutputPlace, EveryFileOfASaveIsOpenedThroughThePlaceItIsHanded) {
    const tracinor::test_support::TempFolder folder;
    tracinor::TTableReports reports;
    for (const tracinor::SaveFileType& type : tracinor::TableFileTypes()) {
        SCOPED_TRACE(type.Pattern);
        const fs::path saved = folder / ("t." + type.Extension());
        NotingPlace place;
        auto filter = type.Create(saved.string());
        filter->SetOutput(place);
        reports.Export(2, *filter);
        std::set<std::string> expected{saved.filename().string()};
        if (type.Extension() == "htm") expected.insert("RpImage4.jpg");
        EXPECT_EQ(place.opened, expected);
        EXPECT_TRUE(fs::is_regular_file(saved));
    }
    // Nothing but the saved files: no temporary file is left.
    std::set<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path()))
        files.insert(entry.path().filename().string());
    EXPECT_EQ(files.size(), tracinor::TableFileTypes().size() + 1);
}

} // namespace
