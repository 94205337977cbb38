// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The HTML document filter: one absolutely positioned HTML document for a report run, its pages
// one below the other, with a JPEG file beside it for each picture.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/html_xml/DocumentFilterBase.h"
#include "report_run/ExportFilter.h"

namespace tracinor {

// The base of the HTML filter: the output stream, the font and paper measurements of the run.
class TRpGAbstractExportFilter : public TRpDocumentFilterBase {
public:
    using TRpDocumentFilterBase::TRpDocumentFilterBase;
};

// The settings shared by every HTML document filter of the thread.
struct THtmlSettings {
    bool MultiPage = false;      // one file per page
    bool PageLinks = false;      // multi-page: a navigation block at the foot of each page
    bool FirstLastLinks = false; // multi-page: first-page and last-page links too
    int FinalPage = 0;           // the page the "Last page" link points to; 0: the last one
    bool Concat = false;         // leave the document open for the next run
    int ConcatCount = 1;         // the run that counts as the last one
    std::string LinkFontName = "Arial";
    int LinkFontSize = 12;
    // Folder of the picture files; blank: the document's folder. A relative folder is taken
    // from the document's folder, where the browser resolves the picture's address.
    std::string PictureDir;
};
THtmlSettings& HtmlSettings();

class TRpGHTMLDocumentFilter : public TRpGAbstractExportFilter {
public:
    // Resets every shared setting but FirstLastLinks.
    explicit TRpGHTMLDocumentFilter(std::string fileName);
    ~TRpGHTMLDocumentFilter() override;

    std::string GetDescription() const override;
    std::string GetExtension() const override;
    std::string GetFilterName() const override;
    bool GetStreaming() const override;
    void Start(int paperWidth, int paperHeight, const TRpFont& font) override;
    void EndPage() override;
    void Finish() override;
    void NewPage() override;
    void GraphicOut(double x, double y, const TRpControl& control) override;
    void TextOut(double x, double y, const TRpFont& font, TColor backColor, TAlignment alignment,
                 const std::string& text) override;

    void MarkPageDone() override;

    TColor BodyColor = clWhite;
    std::string BackgroundPicture;
    std::string ExtraBodyAttributes;

    int PageCounter() const { return pageCounter_; }
    int ReportCounter() const { return reportCounter_; }
    int PictureCounter() const { return pictureCounter_; }
    int LowestTextPosition() const { return lowestTextPosition_; }

    // A document without a file name is kept in memory, and so are its pictures and pages.
    const std::string& Document() const { return Stream().Memory(); }
    // Picture files of an in-memory document, by the name its src attribute gives.
    const std::map<std::string, std::vector<uint8_t>>& PictureFiles() const {
        return memoryPictures_;
    }
    // Page files of an in-memory multi-page document, by file name.
    const std::map<std::string, std::string>& PageFiles() const { return memoryPages_; }

    // The name of the file of page `number` in multi-page mode: the document's name without its
    // extension, the number and ".html".
    std::string PageFileName(int number) const;

private:
    struct PendingPage {
        std::string body;
        int lowestTextPosition = 0;
    };

    void Emit(std::string_view line);
    // The five head lines, the title escaped.
    std::string Head(const std::string& title) const;
    int PageOffset(double top) const;
    int XPosOf(double x) const;
    int YPosOf(double y) const;
    void ShapeOut(int left, int top, const TRpShape& shape);
    void PictureOut(int left, int top, const TRpImage& image);
    void WritePicture(const std::string& src, const std::vector<uint8_t>& jpeg);
    std::string NavigationBlock(int number, int pages, int lowest) const;
    void WritePageFiles();
    void CompletePictures();
    void CommitWithPictures(const std::vector<OutputFile*>& documents);

    int reportCounter_ = 1;
    int pageCounter_ = 1;
    int pictureCounter_ = 0;
    int lowestTextPosition_ = 0;
    bool firstPage_ = true;
    bool lastPage_ = false;
    // Picture files written but not yet in place: they replace their targets with the document.
    std::vector<std::unique_ptr<OutputFile>> pendingPictures_;
    std::map<std::string, std::vector<uint8_t>> memoryPictures_;
    // Multi-page mode: the pages of the run, written to their files at the end of the run.
    std::vector<PendingPage> pages_;
    std::map<std::string, std::string> memoryPages_;
};

// The registration component of the HTML filter: keeps the HTML document filter listed while it
// exists and publishes the HTML settings. The templates hold none.
class TRpHTMLFilter : public TRpExportFilterComponent {
public:
    explicit TRpHTMLFilter(std::string name = "RpHTMLFilter1");

    bool MultiPage() const { return HtmlSettings().MultiPage; }
    void SetMultiPage(bool value) { HtmlSettings().MultiPage = value; }
    bool PageLinks() const { return HtmlSettings().PageLinks; }
    void SetPageLinks(bool value) { HtmlSettings().PageLinks = value; }
    bool FirstLastLinks() const { return HtmlSettings().FirstLastLinks; }
    void SetFirstLastLinks(bool value) { HtmlSettings().FirstLastLinks = value; }
    int FinalPage() const { return HtmlSettings().FinalPage; }
    void SetFinalPage(int value) { HtmlSettings().FinalPage = value; }
    bool Concat() const { return HtmlSettings().Concat; }
    void SetConcat(bool value) { HtmlSettings().Concat = value; }
    int ConcatCount() const { return HtmlSettings().ConcatCount; }
    void SetConcatCount(int value) { HtmlSettings().ConcatCount = value; }
    const std::string& LinkFontName() const { return HtmlSettings().LinkFontName; }
    void SetLinkFontName(const std::string& value) { HtmlSettings().LinkFontName = value; }
    int LinkFontSize() const { return HtmlSettings().LinkFontSize; }
    void SetLinkFontSize(int value) { HtmlSettings().LinkFontSize = value; }
    const std::string& PictureDir() const { return HtmlSettings().PictureDir; }
    void SetPictureDir(const std::string& value) { HtmlSettings().PictureDir = value; }

    std::string ImageLinkPrefix;
    std::string PagelinkPrefix;
};

// "&", "<" and ">" as entities; tab, line feed and carriage return as character references;
// the control characters an HTML document cannot hold left out.
std::string HtmlEscapeMarkup(const std::string& text);
// The text of a text block: markup escaped, then every blank as "&nbsp;".
std::string HtmlEscapeText(const std::string& text);

} // namespace tracinor
