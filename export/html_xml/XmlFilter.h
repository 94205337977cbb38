// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The XML document filter: every item of every page of a report run as an element of one XML
// document that carries its own document type definition.
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "export/html_xml/DocumentFilterBase.h"
#include "platform/RegionalSettings.h"
#include "report_run/ExportFilter.h"
#include "report_run/Printer.h"

namespace tracinor {

// The base of the XML filter: the output stream, the font and paper measurements of the run.
// Its text writer writes nothing for an empty text.
class TRpXAbstractExportFilter : public TRpDocumentFilterBase {
public:
    using TRpDocumentFilterBase::TRpDocumentFilterBase;
};

class TRpXDocumentFilter : public TRpXAbstractExportFilter {
public:
    // Takes today's date in the regional settings in force.
    explicit TRpXDocumentFilter(std::string fileName);
    // Numbers and the date under the given settings; the date is `today`.
    TRpXDocumentFilter(std::string fileName, const RegionalSettings& regional,
                       const std::tm& today);
    ~TRpXDocumentFilter() override;

    std::string GetDescription() const override;
    std::string GetExtension() const override;
    std::string GetFilterName() const override;
    bool GetStreaming() const override;
    void Start(int paperWidth, int paperHeight, const TRpFont& font) override;
    void EndPage() override;
    void Finish() override;
    void NewPage() override;
    void GraphicOut(double x, double y, const TRpControl& control) override;
    void BandOut(double x, double y, double expandedHeight, const TRpCustomBand& band) override;
    void TextOut(double x, double y, const TRpFont& font, TColor backColor, TAlignment alignment,
                 const std::string& text) override;

    void MarkPageDone() override;

    // Header values, escaped in place by Start.
    std::string DocType;
    std::string Creator = "RpXDocumentFilter";
    std::string Title;
    std::string Author;
    std::string DocumentDate;
    std::string Copyright;
    std::string Orientation = "Portrait";
    std::string StyleSheetReference;
    std::string EncodingName = "windows-1252";
    // Leaves the document open at the end of the run for the next run, which completes it.
    bool Concatenating = false;
    bool CompressImages = true;
    bool EmbedImages = true;
    // Asked before a picture is written: when it sets `handled`, the item refers to `reference`
    // and carries no picture data.
    std::function<void(TRpXDocumentFilter& filter, const TRpControl& control, bool& handled,
                       std::string& reference)>
        OnImageReference;
    // The decimal separator of the real numbers.
    RegionalSettings Regional;

    int PageNumber() const { return pageNumber_; }
    // The bytes of a document without a file name.
    const std::string& Document() const { return Stream().Memory(); }

private:
    void Line(std::string_view text);
    std::string Real(double value, int decimals, int width, bool leftAligned) const;
    TRpPrinter& RunPrinter() const;
    void ShapeOut(double x, double y, const TRpShape& shape);
    void PictureOut(double x, double y, const TRpControl& control);

    int pageNumber_ = 1;
    mutable TRpPrinter fallbackPrinter_;
};

// The registration component of the XML filter: keeps the XML document filter listed while it
// exists. The templates hold none.
class TRpXMLSFilter : public TRpExportFilterComponent {
public:
    explicit TRpXMLSFilter(std::string name = "RpXMLSFilter1");
};

// Text content or an attribute value that reads back as it was: "&", "<", ">", "'" and the
// double quote as entities; tab, line feed, carriage return and the bytes Windows-1252 leaves
// undefined as character references; the other control characters, which XML 1.0 cannot
// hold, left out.
std::string XmlEscape(const std::string& text);

// A 24-bit Windows bitmap file (file header included) of the bitmap, rows bottom up.
std::vector<uint8_t> BmpFile(const Bitmap& bitmap);

} // namespace tracinor
