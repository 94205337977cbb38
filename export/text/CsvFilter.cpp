// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/text/CsvFilter.h"

namespace tracinor {
namespace {

thread_local char separator = ',';

} // namespace

TRpCommaSeparatedFilter::TRpCommaSeparatedFilter(std::string fileName)
    : TRpAbstractExportFilter(std::move(fileName)) {
    // A spreadsheet reads the file as one sheet: a column is the same on every page.
    documentColumns_ = true;
}

std::string TRpCommaSeparatedFilter::GetDescription() const {
    return "Comma separated text file";
}
std::string TRpCommaSeparatedFilter::GetExtension() const {
    return "CSV";
}
std::string TRpCommaSeparatedFilter::GetFilterName() const {
    return "Comma Separated";
}

char TRpCommaSeparatedFilter::Separator() {
    return separator;
}
void TRpCommaSeparatedFilter::SetSeparator(char value) {
    separator = value;
}

std::string TRpCommaSeparatedFilter::Quoted(std::string_view text) {
    std::string field;
    field.reserve(text.size() + 2);
    field += '"';
    // A quote inside a field is doubled so that the field reads back as it was; line ends and
    // every other byte are held by the quotes as they are.
    for (char c : text) {
        if (c == '"') field += '"';
        field += c;
    }
    field += '"';
    return field;
}

void TRpCommaSeparatedFilter::WritePage() {
    if (LineCount() == 0) return;
    std::string line;
    for (int y = 1; y <= LineCount(); ++y) {
        line.clear();
        for (int x = 1; x <= ColumnCount(); ++x) {
            line += Quoted(GetText(x, y));
            if (x < ColumnCount()) line += separator;
        }
        WriteLine(line);
    }
}

TRpCSVFilter::TRpCSVFilter(std::string name)
    : TRpExportFilterComponent(std::move(name), "TRpCommaSeparatedFilter",
                               FactoryOf<TRpCommaSeparatedFilter>()) {
    TRpCommaSeparatedFilter::SetSeparator(',');
}

} // namespace tracinor
