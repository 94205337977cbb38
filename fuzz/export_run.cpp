// SPDX-License-Identifier: GPL-3.0-or-later
// The export run of both templates, its rows and title made of any bytes, saved through every
// filter: each file must be well formed in its format.
#include <fuzzer/FuzzedDataProvider.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FileChecks.h"
#include "catalog/SaveFormats.h"
#include "catalog/TableSheet.h"
#include "reports/Impressions.h"
#include "reports/Impressionsbis.h"
#include "reports/RowFeed.h"

using namespace tracinor;
using namespace tracinor::fuzz;

namespace {

// Rows of cells made by the fuzzer; row 0, the header row, is never fed.
class FuzzTable : public TFeedTable {
public:
    std::vector<std::vector<std::string>> rows;
    int RowCount() const override { return static_cast<int>(rows.size()); }
    const std::string& Cell(int column, int row) const override {
        return rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
    }
};

std::string CheckFile(const std::string& extension, const std::string& file) {
    if (extension == "csv") return CheckCsv(file);
    if (extension == "txt") return CheckText(file);
    if (extension == "rtf" || extension == "doc") return CheckRtf(file);
    if (extension == "xls") return CheckXls(file);
    if (extension == "pdf") return CheckPdf(file);
    if (extension == "htm") return CheckHtml(file);
    if (extension == "xml") return CheckXml(file);
    if (extension == "xlsx") return CheckXlsx(file);
    return "no check for " + extension;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// The HTML filter writes its picture into the current folder: the runs work in a folder of
// their own, and the inputs and corpus folders named relative to the starting folder are made
// absolute first.
static std::filesystem::path& WorkFolder() {
    static std::filesystem::path folder;
    return folder;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    for (int i = 0; i < *argc; ++i) {
        const std::string argument = (*argv)[i];
        arguments.push_back(i == 0 || argument.rfind('-', 0) == 0
                                ? argument
                                : std::filesystem::absolute(argument).string());
    }
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    *argv = pointers.data();

    WorkFolder() =
        std::filesystem::temp_directory_path() / ("tracinor-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(WorkFolder());
    std::filesystem::current_path(WorkFolder());
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(WorkFolder(), ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const bool dictionary = input.ConsumeBool();
    const std::vector<SaveFileType>& types = dictionary ? DictionaryFileTypes() : TableFileTypes();
    const SaveFileType& type = types[input.ConsumeIntegralInRange<size_t>(0, types.size() - 1)];
    const std::string title = input.ConsumeRandomLengthString(60);
    const int columns = dictionary ? 2 : 4;
    FuzzTable table;
    table.rows.resize(static_cast<size_t>(input.ConsumeIntegralInRange(2, 45)),
                      std::vector<std::string>(static_cast<size_t>(columns)));
    for (size_t r = 1; r < table.rows.size(); ++r)
        for (std::string& cell : table.rows[r])
            cell = input.ConsumeRandomLengthString(80);

    TReportFiches fiches;
    TReportFichesBis bis;
    TTableTemplate& report = dictionary ? static_cast<TTableTemplate&>(bis) : fiches;
    TRowFeed feed;
    feed.SetSource(1, {&table, &report, dictionary ? nullptr : title.c_str()});
    feed.Page = 1;
    feed.RowCursor1 = 1;
    report.OnNeedData = [&feed] { return feed.FeedReportRow(); };

    const std::string extension = type.Extension();
    const std::filesystem::path file = std::filesystem::current_path() / ("save." + extension);
    {
        std::unique_ptr<TRpExportFilter> filter = type.Create(file.string());
        // The workbook is written from the table's cells, as a save of a table gives them.
        report.Sheet = SheetOfCells(table, columns, title);
        try {
            report.ExportToFilter(*filter);
        } catch (const std::exception& error) {
            Fail(extension + " save failed: " + error.what());
        }
    }
    const std::string fault = CheckFile(extension, ReadAll(file));
    if (!fault.empty()) Fail(extension + " file malformed: " + fault);
    return 0;
}
