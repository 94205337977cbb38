// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PrintCanvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cstring>

#include <cups/cups.h>

#include "app/QtText.h"
#include "app/WindowFonts.h"
#include "platform/CodePages.h"
#include "platform/Errors.h"

namespace tracinor {
namespace {

// Draws report pages through QPainter and runs a print document on a QPrinter. The device's
// constructor either prepares the printer and a canvas that measures on it, or records why there
// is none. BeginDoc starts a painter and lends it to the canvas, NewPage advances the printer, and
// EndDoc or Abort takes the painter back before ending and destroying it. The canvas's drawing
// calls do nothing without a painter, while its text measurements need only the device and so work
// before a document begins.
QColor QtColor(TColor color) {
    const TColor rgb = ColorToRGB(color);
    return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

// Qt has no inside-frame pen style, so psInsideFrame is drawn solid, as is a value outside the
// listed ones.
Qt::PenStyle QtPenStyle(TPenStyle style) {
    switch (style) {
    case psDash:
        return Qt::DashLine;
    case psDot:
        return Qt::DotLine;
    case psDashDot:
        return Qt::DashDotLine;
    case psDashDotDot:
        return Qt::DashDotDotLine;
    case psClear:
        return Qt::NoPen;
    case psSolid:
    case psInsideFrame:
        break;
    }
    return Qt::SolidLine;
}

Qt::BrushStyle QtBrushStyle(TBrushStyle style) {
    switch (style) {
    case bsClear:
        return Qt::NoBrush;
    case bsHorizontal:
        return Qt::HorPattern;
    case bsVertical:
        return Qt::VerPattern;
    case bsFDiagonal:
        return Qt::FDiagPattern;
    case bsBDiagonal:
        return Qt::BDiagPattern;
    case bsCross:
        return Qt::CrossPattern;
    case bsDiagCross:
        return Qt::DiagCrossPattern;
    case bsSolid:
        break;
    }
    return Qt::SolidPattern;
}

// Rows are copied one at a time because QImage pads each scan line to a multiple of four bytes: 5
// pixels fill 15 bytes of a 16-byte line.
QImage ToQImage(const Bitmap& bitmap) {
    QImage image(bitmap.width, bitmap.height, QImage::Format_RGB888);
    for (int y = 0; y < bitmap.height; ++y)
        std::copy_n(bitmap.Pixel(0, y), static_cast<size_t>(bitmap.width) * 3, image.scanLine(y));
    return image;
}

} // namespace

TQtPrintCanvas::TQtPrintCanvas(QPaintDevice& device) : device_(device) {}

QFont TQtPrintCanvas::QtFont(const TRpFont& font) const {
    QFont qfont(WindowFamily(FromCp1252(font.Name)));
    // A size in points keeps its physical size: the character height in this device's pixels,
    // rounded as a font height is.
    const double dpi = device_.logicalDpiY() > 0 ? device_.logicalDpiY() : kScreenPixelsPerInch;
    // At 600 dpi a 10 point font gives 83.3, hence 83 pixels. The minimum of 1 is needed because
    // Qt rejects a pixel size of zero or less.
    qfont.setPixelSize(std::max(1, static_cast<int>(Round(font.Size * dpi / 72.0))));
    qfont.setBold(font.Bold());
    qfont.setItalic(font.Italic());
    qfont.setUnderline(font.Underline());
    qfont.setStrikeOut(font.StrikeOut());
    qfont.setKerning(false);
    return qfont;
}

// Uses the same font and device as DrawTextLine, so a width measured here matches the one used for
// alignment there.
int TQtPrintCanvas::TextWidth(const TRpFont& font, const std::string& text) {
    return QFontMetrics(QtFont(font), &device_).horizontalAdvance(FromCp1252(text));
}

int TQtPrintCanvas::TextHeight(const TRpFont& font) {
    const QFontMetrics metrics(QtFont(font), &device_);
    // Leading is left out: this is the height of the glyph area alone, not the distance between
    // lines.
    return metrics.ascent() + metrics.descent();
}

void TQtPrintCanvas::FillRect(const TRect& rect, TColor color) {
    if (!painter_) return;
    painter_->fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), QtColor(color));
}

void TQtPrintCanvas::DrawTextLine(int x, int y, TAlignment alignment, const TRpFont& font,
                                  const std::string& text) {
    if (!painter_) return;
    const QFont qfont = QtFont(font);
    const QFontMetrics metrics(qfont, &device_);
    const QString line = FromCp1252(text);
    const int width = metrics.horizontalAdvance(line);
    // x is the line's left edge, right edge or centre by alignment. For x 1000 and a width of 301,
    // the text starts at 1000, 699 or 850.
    int left = x;
    if (alignment == taRightJustify) left = x - width;
    if (alignment == taCenter) left = x - width / 2;
    painter_->save();
    // The line is drawn whole even where a clip is set; restore brings the clip back.
    painter_->setClipping(false);
    painter_->setFont(qfont);
    painter_->setPen(QtColor(font.Color));
    painter_->setBackgroundMode(Qt::TransparentMode);
    // drawText places the baseline, while y is the top of the line, so the ascent is added.
    painter_->drawText(QPoint(left, y + metrics.ascent()), line);
    painter_->restore();
}

void TQtPrintCanvas::DrawShape(TRpShapeType shape, const TRect& box, const TRpPen& pen,
                               const TRpBrush& brush) {
    if (!painter_) return;
    painter_->save();
    QPen qpen(QtColor(pen.Color), std::max(1, pen.Width), QtPenStyle(pen.Style), Qt::SquareCap,
              Qt::MiterJoin);
    painter_->setPen(qpen);
    QBrush qbrush(QtColor(brush.Color), QtBrushStyle(brush.Style));
    painter_->setBrush(qbrush);
    // In opaque mode the gaps of dashed pens and hatched brushes are filled with the white
    // background.
    painter_->setBackgroundMode(Qt::OpaqueMode);
    painter_->setBackground(Qt::white);

    // The outline runs on the box's last pixels inside, as a rectangle of the box covers it.
    const int l = box.Left, t = box.Top;
    const int r = box.Right - 1, b = box.Bottom - 1;
    // A one-pixel outline covers one pixel more than the QRect's width. A box from 10 to 20 gives
    // r 19 and a width of 9, so the outline runs on pixels 10 to 19.
    const QRect inner(l, t, std::max(0, r - l), std::max(0, b - t));
    switch (shape) {
    case rpsRectangle:
        painter_->drawRect(inner);
        break;
    case rpsCircle:
        painter_->drawEllipse(inner);
        break;
    case rpsVertLine: {
        const int x = l + box.Width() / 2;
        painter_->drawLine(x, t, x, b);
        break;
    }
    case rpsHorLine: {
        const int y = t + box.Height() / 2;
        painter_->drawLine(l, y, r, y);
        break;
    }
    case rpsTopAndBottom:
        painter_->drawLine(l, t, r, t);
        painter_->drawLine(l, b, r, b);
        break;
    case rpsRightAndLeft:
        painter_->drawLine(l, t, l, b);
        painter_->drawLine(r, t, r, b);
        break;
    case rpsRoundRect: {
        // Corners a quarter of the shorter side across.
        const double radius = std::min(box.Width(), box.Height()) / 8.0;
        // A shorter side of 80 gives a radius of 10, so each full corner ellipse is 20 across.
        painter_->drawRoundedRect(inner, radius, radius);
        break;
    }
    }
    painter_->restore();
}

void TQtPrintCanvas::DrawPicture(const Picture& picture, const TRect& dest, const TRect& clip) {
    if (!painter_ || picture.Empty()) return;
    const QImage image = ToQImage(picture.Pixels());
    painter_->save();
    // The image is scaled to fill dest, and whatever falls outside clip is cut off.
    painter_->setClipRect(QRect(clip.Left, clip.Top, clip.Width(), clip.Height()));
    painter_->drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), image);
    painter_->setClipping(false);
    painter_->restore();
}

// --- the device ---

namespace {

// Whether the print service answers at all: Qt sees no printer both when none is installed and
// when the service cannot be reached.
bool PrintServiceAnswers() {
    // Only the connection is tested, with a wait of at most 5000 milliseconds, and it is closed at
    // once.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                5000, nullptr);
    if (!http) return false;
    httpClose(http);
    return true;
}

// Whether the service's queue refuses jobs: Qt would hand it the document and say nothing of
// the refusal. A queue the service does not describe is left to Qt.
bool QueueRejectsJobs(const QString& name) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.toUtf8().constData(), nullptr);
    if (!dest) return false;
    const char* accepting =
        cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    // A missing option counts as accepting. The comparison comes before cupsFreeDests because the
    // string belongs to dest.
    const bool rejects = accepting && std::strcmp(accepting, "false") == 0;
    cupsFreeDests(1, dest);
    return rejects;
}

} // namespace

TQtPrintDevice::TQtPrintDevice(const QPrinterInfo& printer, const QString& title) : title_(title) {
    if (printer.isNull()) {
        refusal_ =
            PrintServiceAnswers() ? TPrintRefusal::NoPrinter : TPrintRefusal::ServiceUnreachable;
        // printer_ and canvas_ stay null here, which is why the other methods test them.
        return;
    }
    // A refusing queue still gets its QPrinter, so its name and resolution can be read while
    // Available() is false.
    if (QueueRejectsJobs(printer.printerName())) refusal_ = TPrintRefusal::RejectsJobs;
    printer_ = std::make_unique<QPrinter>(printer, QPrinter::HighResolution);
    printer_->setFullPage(false);
    printer_->setPageSize(QPageSize(QPageSize::A4));
    printer_->setPageOrientation(QPageLayout::Portrait);
    printer_->setCopyCount(1);
    printer_->setDuplex(QPrinter::DuplexNone);
    printer_->setPrintRange(QPrinter::AllPages);
    printer_->setDocName(title_);
    canvas_ = std::make_unique<TQtPrintCanvas>(*printer_);
}

TQtPrintDevice::~TQtPrintDevice() {
    // A document still open is aborted before the painter ends, since ending it normally would
    // submit the unfinished pages.
    if (painter_ && painter_->isActive()) {
        printer_->abort();
        painter_->end();
    }
}

bool TQtPrintDevice::Available() {
    return printer_ != nullptr && printer_->isValid() && refusal_ == TPrintRefusal::None;
}

QString TQtPrintDevice::PrinterName() const {
    return printer_ ? printer_->printerName() : QString();
}

double TQtPrintDevice::LogicalDpiX() {
    return printer_ ? printer_->logicalDpiX() : 0;
}

double TQtPrintDevice::LogicalDpiY() {
    return printer_ ? printer_->logicalDpiY() : 0;
}

double TQtPrintDevice::PhysicalOffsetX() {
    if (!printer_) return 0;
    // The unprintable left margin in device pixels: a printable area starting at 100 on paper
    // starting at 0 gives 100.
    return printer_->pageRect(QPrinter::DevicePixel).left() -
           printer_->paperRect(QPrinter::DevicePixel).left();
}

double TQtPrintDevice::PhysicalOffsetY() {
    if (!printer_) return 0;
    return printer_->pageRect(QPrinter::DevicePixel).top() -
           printer_->paperRect(QPrinter::DevicePixel).top();
}

void TQtPrintDevice::BeginDoc(const std::string& title, int copies) {
    if (!printer_) throw Error("Aucune imprimante n'est install\u00E9e.");
    // An empty title falls back to the one given at construction.
    printer_->setDocName(title.empty() ? title_ : FromCp1252(title));
    printer_->setCopyCount(copies);
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(printer_.get())) {
        // Dropping the painter leaves the device as if no document had begun, so a later EndDoc or
        // Abort does nothing.
        painter_.reset();
        throw Error("L'imprimante \u00AB " + printer_->printerName().toStdString() +
                    " \u00BB ne peut pas imprimer.");
    }
    canvas_->Begin(*painter_);
}

void TQtPrintDevice::NewPage() {
    if (painter_ && !printer_->newPage())
        throw Error("L'imprimante ne peut pas commencer une nouvelle page.");
}

void TQtPrintDevice::EndDoc() {
    if (!painter_) return;
    // The canvas holds a plain pointer, so it must let go before the painter is destroyed.
    canvas_->End();
    const bool ended = painter_->end();
    // Reset before the throw, so a failed end leaves no document open.
    painter_.reset();
    if (!ended) throw Error("L'imprimante ne peut pas terminer le document.");
}

void TQtPrintDevice::Abort() {
    if (!painter_) return;
    canvas_->End();
    printer_->abort();
    painter_->end();
    painter_.reset();
}

TRpCanvas& TQtPrintDevice::Canvas() {
    if (canvas_) return *canvas_;
    // Callers get a valid canvas even without a printer.
    return noCanvas_;
}

std::unique_ptr<TRpPrintDevice> DefaultPrintDevice(const QString& title) {
    QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) {
        const QList<QPrinterInfo> installed = QPrinterInfo::availablePrinters();
        if (!installed.isEmpty()) printer = installed.front();
    }
    // With no printer found, the null info is passed on and the device records the refusal itself.
    return std::make_unique<TQtPrintDevice>(printer, title);
}

} // namespace tracinor
