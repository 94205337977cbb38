// SPDX-License-Identifier: GPL-3.0-or-later
// The logo's forms the programs start with (resources/RpImage4.forms): what make_logo_forms
// writes, byte for byte, which is what the saves of this build make when nothing is given them;
// once given, they are the forms the saves use, and none is made again.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "catalog/SaveFormats.h"
#include "catalog/TableCatalog.h"
#include "catalog/TableReports.h"
#include "reports/Impressions.h"
#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"

namespace {

using tracinor::test_support::ReadBytes;

TEST(LogoForms, TheCommittedFormsAreTheOnesTheSavesMake) {
    const tracinor::test_support::TempFolder folder;
    const std::string made = (folder / "RpImage4.forms").string();
    const auto run = tracinor::test_support::RunProgram(
        "'" TRACINOR_MAKE_LOGO_FORMS_EXE "' '" + made + "'", tracinor::test_support::Errors::Apart);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(ReadBytes(made) == ReadBytes(TRACINOR_SOURCE_DIR "/resources/RpImage4.forms"))
        << "run make_logo_forms resources/RpImage4.forms and commit the file";
}

TEST(LogoForms, GivenFormsAreTheLogosAndNoneIsMadeAgain) {
    using namespace tracinor;
    SeedLogoForms();
    std::map<std::string, Picture::Form> given;
    for (const auto& [name, form] : LogoPicture().Forms())
        given[name] = form;
    ASSERT_EQ(given.size(), 3u);
    const tracinor::test_support::TempFolder folder;
    TTableReports reports;
    for (const SaveFileType& type : TableDescriptors().front().FileTypes) {
        const auto filter = type.Create((folder / ("save." + type.Extension())).string());
        reports.Export(1, *filter);
    }
    for (const auto& [name, form] : LogoPicture().Forms())
        EXPECT_EQ(form, given[name]) << name << " was made again";
}

} // namespace
