// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The base of every export filter, and the process-wide list of filter classes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/OutputPlace.h"
#include "report_run/Controls.h"
#include "report_run/Types.h"

namespace tracinor {

class TCustomReport;
class TRpPrinter;

class TRpExportFilter {
public:
    // Stores the file name; the filter has no owner and is inactive until a run starts it.
    explicit TRpExportFilter(std::string fileName);
    virtual ~TRpExportFilter();
    TRpExportFilter(const TRpExportFilter&) = delete;
    TRpExportFilter& operator=(const TRpExportFilter&) = delete;

    // What the filter tells of itself, then the calls of a run.
    virtual std::string GetDescription() const;
    virtual std::string GetExtension() const;
    virtual std::string GetFilterName() const;
    virtual std::string GetVendorName() const;
    virtual bool GetStreaming() const;
    // Whether the filter writes the pages a run lays out, as every filter does but one that
    // writes data of its own, given when it was made (the workbook writes a table's cells): the
    // run of such a filter is its Start and its Finish, and lays out and measures nothing.
    virtual bool GetWritesPages() const;
    virtual void Start(int paperWidth, int paperHeight, const TRpFont& font);
    virtual void EndPage();
    virtual void Finish();
    virtual void NewPage();
    // X, Y: page pixels of the control's top-left corner.
    virtual void GraphicOut(double x, double y, const TRpControl& control);
    // X, Y: CurrentX and CurrentY when the band began (tenths of a millimetre).
    virtual void BandOut(double x, double y, double expandedHeight, const TRpCustomBand& band);
    // X: the alignment anchor, Y: the top of the line (tenths of a millimetre).
    virtual void TextOut(double x, double y, const TRpFont& font, TColor backColor,
                         TAlignment alignment, const std::string& text);

    bool Active() const { return active_; }
    const std::string& FileName() const { return fileName_; }
    TCustomReport* Owner() const { return owner_; }
    TRpPrinter* PreviousPrinter() const { return previousPrinter_; }

    // Where the filter writes its files, handed by the caller of the save before the run starts
    // and living as long as the filter: lone files (LoneFiles) unless the caller says otherwise.
    // The filter opens its files through it, and shares pictures already there through it.
    void SetOutput(const OutputPlace& place) { output_ = &place; }
    const OutputPlace& Output() const { return *output_; }

protected:
    // The common start and finish of the base class.
    void BaseStart() { active_ = true; }
    void BaseFinish() { active_ = false; }

private:
    friend class TCustomReport;
    TRpPrinter* previousPrinter_ = nullptr;
    bool active_ = false;
    std::string fileName_;
    TCustomReport* owner_ = nullptr;
    const OutputPlace* output_ = &LoneFiles();
};

using TRpExportFilterFactory = std::function<std::unique_ptr<TRpExportFilter>(const std::string&)>;

// The factory of one filter class: a new filter of that class for a file name.
template <class Filter> TRpExportFilterFactory FactoryOf() {
    return [](const std::string& fileName) -> std::unique_ptr<TRpExportFilter> {
        return std::make_unique<Filter>(fileName);
    };
}

struct TRpExportFilterLibraryEntry {
    std::string ClassName;
    std::string FilterName;
    std::string Extension;
    TRpExportFilterFactory Create;
};

// The process-wide list of registered filter classes.
class TRpExportFilterLibrary {
public:
    static TRpExportFilterLibrary& Instance();
    const std::vector<TRpExportFilterLibraryEntry>& Entries() const { return entries_; }
    // Appends the class unless a class of that name is listed already.
    void Register(const std::string& className, const TRpExportFilterFactory& factory);
    // Removes the first entry with the filter name of the class; errors are swallowed.
    void Unregister(const TRpExportFilterFactory& factory) noexcept;

private:
    std::vector<TRpExportFilterLibraryEntry> entries_;
};

// An object that keeps one filter class in the filter list while it exists, removing it again
// when destroyed; each filter family has one. A report can hold such components
// (TCustomReport::AddComponent), but the templates hold none: a save creates its filter from the
// factory of the file type it was asked for, not from the list.
class TRpExportFilterComponent {
public:
    TRpExportFilterComponent(std::string name, std::string className,
                             TRpExportFilterFactory factory);
    virtual ~TRpExportFilterComponent();
    TRpExportFilterComponent(const TRpExportFilterComponent&) = delete;
    TRpExportFilterComponent& operator=(const TRpExportFilterComponent&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& ClassName() const { return className_; }

private:
    std::string name_;
    std::string className_;
    TRpExportFilterFactory factory_;
};

} // namespace tracinor
