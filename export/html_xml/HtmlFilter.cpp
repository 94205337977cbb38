// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/html_xml/HtmlFilter.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <new>

#include <pthread.h>

#include "platform/CodePages.h"
#include "platform/Pictures.h"
#include "platform/Rounding.h"
#include "platform/fonts/Fonts.h"
#include "report_run/Report.h"

namespace tracinor {
namespace {

constexpr const char* kLineEnd = "\r\n";
// Pixels per millimetre at 96 pixels per inch.
constexpr double kPixelsPerMillimetre = 480.0 / 127.0;

std::string Int(long value) {
    return std::to_string(value);
}

// Text inside a double-quoted attribute value.
std::string AttributeValue(const std::string& text) {
    return ReplaceAll(HtmlEscapeMarkup(text), "\"", "&quot;");
}

// The last component of a path.
std::string BareName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string HtmlEscapeMarkup(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        // A browser reads a raw carriage return as a line feed; the three references keep
        // the text as it was and its block on one line of the file.
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        // Control characters, and the bytes Windows-1252 leaves undefined (C1 controls to a
        // browser), are errors in an HTML document: they are left out.
        case 0x7F:
        case 0x81:
        case 0x8D:
        case 0x8F:
        case 0x90:
        case 0x9D:
            break;
        default:
            if (byte >= 0x20) out += c;
        }
    }
    return out;
}

std::string HtmlEscapeText(const std::string& text) {
    return ReplaceAll(HtmlEscapeMarkup(text), " ", "&nbsp;");
}

// ---------------------------------------------------------------------------------------------
// Settings

// Each thread's own: the saves that run at once on several threads each set up their own.
// Kept as the thread's specific data, freed when the thread ends, rather than as a thread's
// object with a destructor: the C library registers such an object at its first use, and ends
// the process where memory has run out then; this fails as any allocation does.
THtmlSettings& HtmlSettings() {
    static pthread_key_t key;
    static const int made = pthread_key_create(
        &key, [](void* settings) { delete static_cast<THtmlSettings*>(settings); });
    if (made != 0) throw std::bad_alloc();
    if (void* settings = pthread_getspecific(key)) return *static_cast<THtmlSettings*>(settings);
    auto settings = std::make_unique<THtmlSettings>();
    if (pthread_setspecific(key, settings.get()) != 0) throw std::bad_alloc();
    return *settings.release();
}

TRpHTMLFilter::TRpHTMLFilter(std::string name)
    : TRpExportFilterComponent(std::move(name), "TRpGHTMLDocumentFilter",
                               FactoryOf<TRpGHTMLDocumentFilter>()) {}

// ---------------------------------------------------------------------------------------------
// TRpGHTMLDocumentFilter

TRpGHTMLDocumentFilter::TRpGHTMLDocumentFilter(std::string fileName)
    : TRpGAbstractExportFilter(std::move(fileName)) {
    THtmlSettings& settings = HtmlSettings();
    const bool firstLastLinks = settings.FirstLastLinks;
    settings = THtmlSettings{};
    settings.FirstLastLinks = firstLastLinks;
}

TRpGHTMLDocumentFilter::~TRpGHTMLDocumentFilter() = default;

std::string TRpGHTMLDocumentFilter::GetDescription() const {
    return "HTML document for web publishing";
}
std::string TRpGHTMLDocumentFilter::GetExtension() const {
    return "HTM";
}
std::string TRpGHTMLDocumentFilter::GetFilterName() const {
    return "HTML document";
}
bool TRpGHTMLDocumentFilter::GetStreaming() const {
    return false;
}

void TRpGHTMLDocumentFilter::MarkPageDone() {
    TRpGAbstractExportFilter::MarkPageDone();
    PageDoneHook();
}

void TRpGHTMLDocumentFilter::Emit(std::string_view line) {
    if (HtmlSettings().MultiPage) {
        if (pages_.empty()) pages_.emplace_back();
        pages_.back().body.append(line).append(kLineEnd);
    } else {
        WriteText(line);
        WriteText(kLineEnd);
    }
}

std::string TRpGHTMLDocumentFilter::Head(const std::string& title) const {
    std::string body = " bgcolor=\"" + ColorText(BodyColor) + "\" ";
    if (!TrimBlanks(BackgroundPicture).empty()) body += " background=\"" + BackgroundPicture + "\"";
    if (!TrimBlanks(ExtraBodyAttributes).empty()) body += " " + ExtraBodyAttributes;
    // The page is Windows-1252, as every text of the run, and says so first in its head, before
    // a browser or server falls back to a code page of its own.
    static const std::string kHeadStart =
        "<html>\r\n<head>\r\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\r\n"
        " <title>";
    // The title holds a file name: it must not be able to add markup to the page. File names are
    // UTF-8 on this system.
    return kHeadStart + HtmlEscapeMarkup(Cp1252FromUtf8(title)) + "</title>\r\n</head>\r\n<body " +
           body + ">\r\n";
}

void TRpGHTMLDocumentFilter::Start(int paperWidth, int paperHeight, const TRpFont& font) {
    // In multi-page mode every page has a file of its own, made at the end of the run.
    if (HtmlSettings().MultiPage) return;
    TRpGAbstractExportFilter::Start(paperWidth, paperHeight, font);
    WriteText(Head(FileName()));
}

void TRpGHTMLDocumentFilter::EndPage() {
    ++pageCounter_;
    firstPage_ = false;
    TRpGAbstractExportFilter::EndPage();
}

void TRpGHTMLDocumentFilter::NewPage() {
    firstPage_ = false;
    if (HtmlSettings().MultiPage) {
        if (!pages_.empty()) pages_.back().lowestTextPosition = lowestTextPosition_;
        pages_.emplace_back();
        lowestTextPosition_ = 0;
    }
    TRpGAbstractExportFilter::NewPage();
}

int TRpGHTMLDocumentFilter::XPosOf(double x) const {
    if (Owner()) return Owner()->Printer()->XPos(x);
    return static_cast<int>(Round(x * 96.0 / 254.0));
}

int TRpGHTMLDocumentFilter::YPosOf(double y) const {
    if (Owner()) return Owner()->Printer()->YPos(y);
    return static_cast<int>(Round(y * 96.0 / 254.0));
}

// Pages of one document follow one another downward, one paper height apart. A page file of
// multi-page mode holds its page at the top.
int TRpGHTMLDocumentFilter::PageOffset(double top) const {
    if (HtmlSettings().MultiPage) return static_cast<int>(Round(top));
    return static_cast<int>(
        Round(top + (pageCounter_ - 2) * (PaperHeight() / 10.0) * kPixelsPerMillimetre));
}

void TRpGHTMLDocumentFilter::TextOut(double x, double y, const TRpFont& font, TColor,
                                     TAlignment alignment, const std::string& text) {
    int left = XPosOf(x);
    int top = YPosOf(y);
    if (alignment != taLeftJustify) {
        const int width = fonts::TextExtent(font.Name, font.Size, font.Style, text);
        left -= alignment == taRightJustify ? width : width / 2;
    }
    if (top > lowestTextPosition_) lowestTextPosition_ = top;
    top = PageOffset(top);

    std::string tag =
        "<div style=\"position:absolute;top:!toppx;left:!leftpx;font-family:!fontname;"
        "font-size:!fontsizept;";
    tag = ReplaceAll(std::move(tag), "!top", Int(top));
    tag = ReplaceAll(std::move(tag), "!left", Int(left));
    tag = ReplaceAll(std::move(tag), "!fontname", AttributeValue(TrimBlanks(font.Name)));
    tag = ReplaceAll(std::move(tag), "!fontsize", Int(font.Size));
    if (font.Italic()) tag += "font-style:italic;";
    if (font.Bold()) tag += "font-weight:bold;";
    if (font.Color != 0) tag += "color:" + ColorText(font.Color) + ";";
    tag += "\">";
    Emit(tag);
    Emit(HtmlEscapeText(text));
    Emit("</DIV>");
}

void TRpGHTMLDocumentFilter::GraphicOut(double x, double y, const TRpControl& control) {
    const int left = static_cast<int>(std::trunc(x));
    const int top = PageOffset(static_cast<double>(Round(y)));
    if (const auto* shape = dynamic_cast<const TRpShape*>(&control))
        ShapeOut(left, top, *shape);
    else if (const auto* image = dynamic_cast<const TRpImage*>(&control))
        PictureOut(left, top, *image);
    // Other graphic controls have no HTML form and write nothing.
}

void TRpGHTMLDocumentFilter::ShapeOut(int left, int top, const TRpShape& shape) {
    const int right = left + shape.Width;
    const int bottom = top + shape.Height;
    const std::string pen = Int(shape.Pen.Width);
    const std::string penColor = ColorText(shape.Pen.Color);
    auto horizontal = [&](int at) {
        Emit("<DIV style=\"position:absolute;left:" + Int(left) + "px;top:" + Int(at) +
             "px;height:" + pen + "px;\"><hr width=\"" + Int(shape.Width) + "\" size=\"" + pen +
             "\" color=\"" + penColor + "\"></div>");
    };
    auto vertical = [&](int at) {
        Emit("<DIV style=\"position:absolute;left:" + Int(at) + "px;top:" + Int(top) +
             "px;height:" + Int(shape.Height) + "px;width:" + pen +
             "px; background-color: " + penColor + "\"></div>");
    };
    auto raise = [&](int to) {
        if (to > lowestTextPosition_) lowestTextPosition_ = to;
    };
    switch (shape.Shape) {
    case rpsHorLine:
        horizontal(top - 8);
        raise(top);
        break;
    case rpsVertLine:
        vertical((left + right) / 2);
        raise(top);
        break;
    case rpsRectangle:
        if (shape.Brush.Style == bsSolid) {
            Emit("<DIV style=\"position:absolute;left:" + Int(left) + "px;top:" + Int(top) +
                 "px;height:" + Int(shape.Height) + "px;width:" + Int(shape.Width) +
                 "px; background-color: " + ColorText(shape.Brush.Color) + "\"></div>");
        } else {
            vertical(left);
            vertical(right - shape.Pen.Width);
            horizontal(top - 8);
            horizontal(bottom - 8);
            raise(top - 8);
        }
        break;
    default:
        raise(top);
        break;
    }
}

void TRpGHTMLDocumentFilter::PictureOut(int left, int top, const TRpImage& image) {
    const int boxWidth = image.Width;
    const int boxHeight = image.Height;
    std::string src = image.Name + ".jpg";
    const std::string& dir = HtmlSettings().PictureDir;
    if (!TrimBlanks(dir).empty()) src = (dir.back() == '/' ? dir : dir + "/") + src;

    if (boxWidth > 0 && boxHeight > 0) {
        // The JPEG of the box is made once and kept with the picture.
        const Picture::Form jpeg =
            image.Picture.FormOf("JPEG 90 stretched " + Int(boxWidth) + "x" + Int(boxHeight), [&] {
                Bitmap scratch(boxWidth, boxHeight);
                if (!image.Picture.Empty()) DrawStretched(scratch, image.Picture.Pixels());
                return EncodeJpeg(scratch, 90);
            });
        WritePicture(src, *jpeg);
    }
    Emit("<DIV style=\"position:absolute;left:" + Int(left) + "px;top:" + Int(top) +
         "px;\"><img src=\"" + AttributeValue(src) + "\" width=" + Int(boxWidth) +
         " height=" + Int(boxHeight) + "></div>");
    if (top + boxHeight > lowestTextPosition_) lowestTextPosition_ = top + boxHeight;
}

// The picture goes where the browser looks for it: the address in the page, taken from the
// document's folder. It replaces an earlier file of that name when the document is complete.
void TRpGHTMLDocumentFilter::WritePicture(const std::string& src,
                                          const std::vector<uint8_t>& jpeg) {
    if (FileName().empty()) {
        memoryPictures_[src] = jpeg;
        return;
    }
    namespace fs = std::filesystem;
    fs::path path(src);
    if (path.is_relative()) path = fs::path(FileName()).parent_path() / path;
    const std::string target = path.string();
    for (auto it = pendingPictures_.begin(); it != pendingPictures_.end(); ++it) {
        if ((*it)->Path() == target) {
            pendingPictures_.erase(it);
            break;
        }
    }
    // Within a run of several saves, a picture an earlier save writes to the same place with
    // the same bytes serves this document as well.
    const std::string_view bytes(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
    if (Output().Shares(target, bytes)) return;
    auto file = Output().OpenFile(target);
    file->Write(jpeg.data(), jpeg.size());
    pendingPictures_.push_back(std::move(file));
}

// The pictures are written out and synced with the document, and renamed into place only once
// the document is complete too: a failed save leaves every file of the user's as it was.
void TRpGHTMLDocumentFilter::CompletePictures() {
    for (auto& picture : pendingPictures_)
        picture->Complete();
}

// The pictures and the documents are renamed as one: when a document cannot be renamed, the
// pictures renamed before it get their old files back.
void TRpGHTMLDocumentFilter::CommitWithPictures(const std::vector<OutputFile*>& documents) {
    std::vector<OutputFile*> files;
    for (auto& picture : pendingPictures_)
        files.push_back(picture.get());
    files.insert(files.end(), documents.begin(), documents.end());
    OutputFile::CommitTogether(files);
    pendingPictures_.clear();
}

std::string TRpGHTMLDocumentFilter::PageFileName(int number) const {
    const std::string& name = FileName();
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? name.substr(0, dot) : name) + Int(number) + ".html";
}

std::string TRpGHTMLDocumentFilter::NavigationBlock(int number, int pages, int lowest) const {
    const THtmlSettings& settings = HtmlSettings();
    const bool last = number == pages;
    const std::string gap = "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
    auto href = [&](int page) { return AttributeValue(BareName(PageFileName(page))); };
    std::string block = "<div style=\"position:absolute;top:" + Int(lowest + 30) +
                        "px;left:10mm;font-family:" + AttributeValue(settings.LinkFontName) +
                        ";font-size:" + Int(settings.LinkFontSize) +
                        "pt;text-decoration:none;text-align:left;\">";
    if (settings.FirstLastLinks && last)
        block += "<a href=\"" + href(1) + "\">First page</a>" + gap;
    if (number > 1) block += "<a href=\"" + href(number - 1) + "\">Previous page</a>" + gap;
    if (!last) block += "<a href=\"" + href(number + 1) + "\">Next page</a>";
    if (settings.FirstLastLinks && number == 1)
        block += gap + "<a href=\"" + href(settings.FinalPage > 0 ? settings.FinalPage : pages) +
                 "\">Last page</a>";
    return block + "<br><br></div>";
}

// Multi-page mode: with the whole run known, every page gets its file and its links.
void TRpGHTMLDocumentFilter::WritePageFiles() {
    if (!pages_.empty()) pages_.back().lowestTextPosition = lowestTextPosition_;
    const std::vector<PendingPage> pages = std::move(pages_);
    pages_.clear();
    const int count = static_cast<int>(pages.size());
    std::vector<std::unique_ptr<OutputFile>> files;
    for (int number = 1; number <= count; ++number) {
        const PendingPage& page = pages[static_cast<size_t>(number - 1)];
        std::string content = Head(PageFileName(number)) + page.body;
        if (HtmlSettings().PageLinks)
            content += NavigationBlock(number, count, page.lowestTextPosition);
        content += kLineEnd;
        content += "</body>\r\n</html>\r\n";
        if (FileName().empty()) {
            memoryPages_[PageFileName(number)] = std::move(content);
        } else {
            files.push_back(Output().OpenFile(PageFileName(number)));
            files.back()->Write(content);
        }
    }
    CompletePictures();
    std::vector<OutputFile*> documents;
    for (auto& file : files) {
        file->Complete();
        documents.push_back(file.get());
    }
    CommitWithPictures(documents);
}

void TRpGHTMLDocumentFilter::Finish() {
    const THtmlSettings& settings = HtmlSettings();
    // With Concat the document stays open for the next run, which completes it.
    if (!settings.Concat) {
        if (settings.MultiPage) {
            WritePageFiles();
        } else {
            Emit("</body>");
            Emit("</html>");
            CompletePictures();
            Stream().Complete();
            if (OutputFile* document = Stream().File())
                CommitWithPictures({document});
            else
                CommitWithPictures({});
            TRpGAbstractExportFilter::Finish();
        }
    }
    --pageCounter_;
    ++reportCounter_;
}

} // namespace tracinor
