// SPDX-License-Identifier: GPL-3.0-or-later
// What every export filter class answers about itself, and the registration component that keeps
// the class in the filter list while it exists: one case per class, among the tests of the
// catalogue, which brings every filter class together.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/html_xml/HtmlFilter.h"
#include "export/html_xml/XmlFilter.h"
#include "export/pdf/PdfFilter.h"
#include "export/text/TextFilters.h"
#include "tests/support/CaseNames.h"

namespace tracinor {
namespace {

// Creates a filter of each listed class, compares its answers with the expected ones, then follows
// its entries in the shared filter list through the life of a component. The expectations are a
// table of FilterAnswers, and one parameterized test runs once per entry. The order inside the
// test matters: the list must hold nothing for the class before a component is made, exactly one
// entry while one or two exist, and nothing again once they are gone. Since the list is a single
// instance, a component left alive elsewhere in the process would upset these counts.
struct FilterAnswers {
    const char* className;
    std::function<std::unique_ptr<TRpExportFilter>()> create;
    const char* description;
    const char* extension;
    const char* filterName;
    bool streaming;
    std::optional<double> positionLatitude = std::nullopt; // of the filters placing in columns
    // The component of the class, given its name; none for a base class, which is never listed.
    std::function<std::unique_ptr<TRpExportFilterComponent>(std::string)> component = nullptr;
    // Must not be empty when component is set: the test overwrites its last character to name a
    // second component.
    const char* componentName = ""; // its default name
};

// Hides the concrete type behind a factory, so filters of unrelated constructors' types fit one
// table and each case builds its own fresh object.
template <class Filter> std::function<std::unique_ptr<TRpExportFilter>()> Creates() {
    return [] { return std::make_unique<Filter>(""); };
}

// Kind is the component class, not the filter class: TRpCommaSeparatedFilter is paired with
// TRpCSVFilter, for instance.
template <class Kind>
std::function<std::unique_ptr<TRpExportFilterComponent>(std::string)> Component() {
    return [](std::string name) { return std::make_unique<Kind>(std::move(name)); };
}

// The entries of the filter list for a class.
std::vector<TRpExportFilterLibraryEntry> Listed(const std::string& className) {
    // Holds copies, so the result stays as it was when the list was read, even if a component
    // comes or goes afterwards.
    std::vector<TRpExportFilterLibraryEntry> listed;
    for (const auto& entry : TRpExportFilterLibrary::Instance().Entries())
        if (entry.ClassName == className) listed.push_back(entry);
    return listed;
}

class FilterClass : public ::testing::TestWithParam<FilterAnswers> {};

TEST_P(FilterClass, AnswersAndIsListedWhileItsComponentExists) {
    const FilterAnswers& c = GetParam();
    const std::unique_ptr<TRpExportFilter> filter = c.create();
    EXPECT_EQ(filter->GetDescription(), c.description);
    EXPECT_EQ(filter->GetExtension(), c.extension);
    EXPECT_EQ(filter->GetFilterName(), c.filterName);
    EXPECT_EQ(filter->GetStreaming(), c.streaming);
    // Tests whether a value is present, not whether it is nonzero: the 0.0 of the comma separated
    // filter is still compared.
    if (c.positionLatitude) {
        const auto* placing = dynamic_cast<const TRpAbstractExportFilter*>(filter.get());
        // Fatal, because the next line dereferences the pointer; the cast gives null for a filter
        // not derived from TRpAbstractExportFilter.
        ASSERT_NE(placing, nullptr);
        EXPECT_EQ(placing->PositionLatitude(), *c.positionLatitude);
    }

    EXPECT_TRUE(Listed(c.className).empty()) << "listed before any component";
    // A base class ends here, after the check above has shown that it is not listed.
    if (!c.component) return;
    {
        const auto component = c.component(c.componentName);
        EXPECT_EQ(component->Name(), c.componentName);
        EXPECT_EQ(component->ClassName(), c.className);
        std::vector<TRpExportFilterLibraryEntry> listed = Listed(c.className);
        // Fatal, because listed[0] does not exist in an empty vector.
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].FilterName, c.filterName);
        EXPECT_EQ(listed[0].Extension, c.extension);
        // The component of a second template adds nothing.
        std::string secondName = c.componentName;
        // Gives a distinct name of the same class, for example RpCSVFilter2 after RpCSVFilter1.
        secondName.back() = '2';
        // Kept in a variable so that both components are alive when the entries are counted. At
        // the end of the block it is destroyed first, then the original.
        const auto second = c.component(secondName);
        EXPECT_EQ(Listed(c.className).size(), 1u);
    }
    EXPECT_TRUE(Listed(c.className).empty()) << "still listed without its component";
}

// Designated initializers have to follow the order of the fields in FilterAnswers. A field left
// out takes its default, which skips the latitude check or, without a component, the registration
// part.
const FilterAnswers kFilters[] = {
    {.className = "TRpCommaSeparatedFilter",
     .create = Creates<TRpCommaSeparatedFilter>(),
     .description = "Comma separated text file",
     .extension = "CSV",
     .filterName = "Comma Separated",
     .streaming = false,
     .positionLatitude = 0.0,
     .component = Component<TRpCSVFilter>(),
     .componentName = "RpCSVFilter1"},
    {.className = "TRpAsciiExportFilter",
     .create = Creates<TRpAsciiExportFilter>(),
     .description = "Text export (ASCII) filter",
     .extension = "TXT",
     .filterName = "Text file",
     .streaming = false,
     .component = Component<TRpTextFilter>(),
     .componentName = "RpTextFilter1"},
    {.className = "TRpRTFExportFilter",
     .create = Creates<TRpRTFExportFilter>(),
     .description = "RTF Export filter",
     .extension = "RTF",
     .filterName = "RTF File",
     .streaming = false,
     .component = Component<TRpRTFFilter>(),
     .componentName = "RpRTFFilter1"},
    {.className = "TRpXLSFilter",
     .create = Creates<TRpXLSFilter>(),
     .description = "Excel file format",
     .extension = "XLS",
     .filterName = "Excel spreadsheet",
     .streaming = true,
     .positionLatitude = 1.0,
     .component = Component<TRpExcelFilter>(),
     .componentName = "RpExcelFilter1"},
    {.className = "TRpGHTMLDocumentFilter",
     .create = Creates<TRpGHTMLDocumentFilter>(),
     .description = "HTML document for web publishing",
     .extension = "HTM",
     .filterName = "HTML document",
     .streaming = false,
     .component = Component<TRpHTMLFilter>(),
     .componentName = "RpHTMLFilter1"},
    {.className = "TRpXDocumentFilter",
     .create = Creates<TRpXDocumentFilter>(),
     .description = "RpX document (XML)",
     .extension = "RpX",
     .filterName = "RpX document (XML)",
     .streaming = false,
     .component = Component<TRpXMLSFilter>(),
     .componentName = "RpXMLSFilter1"},
    {.className = "TRpPDFDocumentFilter",
     .create = Creates<TRpPDFDocumentFilter>(),
     .description = "PDF document filter",
     .extension = "PDF",
     .filterName = "PDF document",
     .streaming = false,
     .component = Component<TRpPDFFilter>(),
     .componentName = "RpPDFFilter1"},
    // The base of the PDF document filter: no component lists it.
    {.className = "TRpPAbstractExportFilter",
     .create = Creates<TRpPAbstractExportFilter>(),
     .description = "",
     .extension = "",
     .filterName = "RpAbstract",
     .streaming = false},
};

// The class name becomes the case's name, and gtest requires those to be unique within the suite,
// so a class can have only one entry.
INSTANTIATE_TEST_SUITE_P(EveryFilter, FilterClass, ::testing::ValuesIn(kFilters),
                         [](const ::testing::TestParamInfo<FilterAnswers>& info) {
                             return test_support::CaseName(info.param.className);
                         });

} // namespace
} // namespace tracinor
