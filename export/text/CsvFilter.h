// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The CSV filter: each page as lines of quoted, separated fields, its columns numbered over the
// whole document (the pages are written at Finish).
#include <string>
#include <string_view>

#include "export/text/AbstractExportFilter.h"

namespace tracinor {

class TRpCommaSeparatedFilter : public TRpAbstractExportFilter {
public:
    explicit TRpCommaSeparatedFilter(std::string fileName);

    std::string GetDescription() const override;
    std::string GetExtension() const override;
    std::string GetFilterName() const override;
    void WritePage() override;

    // The separator shared by every CSV filter object of the thread (saves on several threads each
    // set their own).
    static char Separator();
    static void SetSeparator(char separator);

    // A field: the text between double quotes, a quote inside it doubled.
    static std::string Quoted(std::string_view text);
};

// The registration component of the CSV filter: keeps its class in the filter list while it
// exists (no template holds one) and publishes the thread's separator; creating one sets the
// separator to ",".
class TRpCSVFilter : public TRpExportFilterComponent {
public:
    explicit TRpCSVFilter(std::string name = "RpCSVFilter1");

    char Separator() const { return TRpCommaSeparatedFilter::Separator(); }
    void SetSeparator(char separator) { TRpCommaSeparatedFilter::SetSeparator(separator); }
};

} // namespace tracinor
