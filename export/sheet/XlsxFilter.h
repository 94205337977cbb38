// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Office Open XML workbook filter: one sheet written from a table's own cells, not from
// pages laid out. A run of it lays out nothing (GetWritesPages): Start opens the output (the
// temporary file beside the target) and takes the sheet of the report run, Finish writes the
// workbook and commits it.
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/OutputSink.h"
#include "report_run/ExportFilter.h"

namespace tracinor {

class TRpXLSXFilter : public TRpExportFilter {
public:
    explicit TRpXLSXFilter(std::string fileName);
    ~TRpXLSXFilter() override;

    std::string GetDescription() const override;
    std::string GetExtension() const override;
    std::string GetFilterName() const override;
    bool GetWritesPages() const override;
    void Start(int paperWidth, int paperHeight, const TRpFont& font) override;
    // Raises Error when no sheet was given, FileError when the workbook cannot be written.
    void Finish() override;

    // The sheet the workbook is written from: the report's (TCustomReport::Sheet) when a run
    // starts the filter, unless one is given before.
    void SetSheet(TRpSheet sheet) { sheet_ = std::move(sheet); }
    const std::optional<TRpSheet>& Sheet() const { return sheet_; }

    // The workbook's bytes: a zip package whose entries carry the fixed date the library gives
    // them, and whose document properties carry `created`; the same sheet and moment give the
    // same bytes. Raises Error with the library's reason when it fails, or when one of the
    // package's parts is not whole (the library does not see a failed write of its temporary
    // files).
    static std::string Workbook(const TRpSheet& sheet, std::time_t created);

    // A sheet's tab from any text (UTF-8): the characters a sheet name may not hold ([ ] : * ?
    // / \ and control characters) as blanks, at most 31 characters, no apostrophe at either
    // end; "Feuille1" when nothing is left.
    static std::string SheetName(const std::string& utf8);
    // A column's width, in characters of the sheet's font, that fits its longest text (UTF-8).
    static double ColumnWidth(const std::vector<std::string>& utf8Texts);

private:
    OutputSink sink_;
    std::optional<TRpSheet> sheet_;
};

// The helper program's work (export/sheet/WorkbookHelper.cpp): the workbook written with the
// library, in a process of its own; its exit status.
int RunWorkbookHelper();

// The registration component of the workbook filter: keeps its class in the filter list while
// it exists (no template holds one).
class TRpXLSXExcelFilter : public TRpExportFilterComponent {
public:
    explicit TRpXLSXExcelFilter(std::string name = "RpXLSXExcelFilter1");
};

} // namespace tracinor
