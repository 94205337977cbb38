// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinterInfo>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "ScriptedDialogs.h"
#include "app/PrintCanvas.h"
#include "app/TableCommands.h"
#include "catalog/TableReports.h"
#include "platform/CodePages.h"
#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"

namespace tracinor {
namespace {

bool Dark(QRgb pixel) {
    return qGray(pixel) < 128;
}

QRect InkBox(const QImage& image, const QRect& area) {
    QRect box;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (Dark(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

QImage WhitePage(int width, int height, int dpi) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int dotsPerMeter = static_cast<int>(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

Picture RedPicture(int width, int height) {
    return Picture::FromJpeg(EncodeJpeg(Bitmap(width, height, 255, 0, 0)));
}

bool Reddish(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

TEST(PrintCanvas, FillsShapesAndPicturesCoverTheirBoxes) {
    QImage image = WhitePage(300, 300, 600);
    TQtPrintCanvas canvas(image);
    QPainter painter(&image);
    canvas.Begin(painter);

    canvas.FillRect({10, 10, 40, 30}, clRed);
    TRpPen pen{psSolid, clBlack, 1};
    canvas.DrawShape(rpsRectangle, {50, 50, 90, 80}, pen, {bsSolid, clGray});
    canvas.DrawShape(rpsHorLine, {100, 10, 160, 20}, pen, {bsClear, clWhite});
    canvas.DrawShape(rpsVertLine, {200, 10, 210, 70}, pen, {bsClear, clWhite});
    canvas.DrawShape(rpsRectangle, {100, 50, 140, 80}, {psClear, clBlack, 1}, {bsSolid, clBlack});
    canvas.DrawShape(rpsTopAndBottom, {150, 50, 190, 80}, pen, {bsClear, clWhite});
    canvas.DrawShape(rpsRightAndLeft, {200, 100, 240, 130}, pen, {bsClear, clWhite});
    canvas.DrawShape(rpsCircle, {10, 100, 50, 140}, pen, {bsSolid, clBlack});
    // Natural size, clipped to the box; stretched into the box.
    canvas.DrawPicture(RedPicture(10, 10), {20, 200, 30, 210}, {20, 200, 25, 205});
    canvas.DrawPicture(RedPicture(10, 10), {100, 200, 140, 220}, {100, 200, 140, 220});
    canvas.End();
    painter.end();

    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(39, 29), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(40, 29), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(39, 30), qRgb(255, 255, 255));
    // Outline on the box's first and last pixels, brush inside, nothing beyond.
    EXPECT_EQ(image.pixel(50, 50), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(89, 79), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(70, 65), qRgb(128, 128, 128));
    EXPECT_EQ(image.pixel(90, 65), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(70, 80), qRgb(255, 255, 255));
    // Lines through the middles.
    EXPECT_EQ(image.pixel(130, 15), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(130, 14), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(205, 40), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(204, 40), qRgb(255, 255, 255));
    // A clear pen leaves the brush one pixel short of the right and bottom edges, as a
    // rectangle without outline is filled.
    EXPECT_EQ(image.pixel(100, 50), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(138, 78), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(139, 79), qRgb(255, 255, 255));
    // Top and bottom edges only; left and right edges only.
    EXPECT_EQ(image.pixel(170, 50), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(170, 79), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(150, 65), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(200, 115), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(239, 115), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(220, 100), qRgb(255, 255, 255));
    // The ellipse leaves the box's corners white and fills its centre.
    EXPECT_EQ(image.pixel(30, 120), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(11, 101), qRgb(255, 255, 255));
    EXPECT_TRUE(Reddish(image.pixel(22, 202)));
    EXPECT_EQ(image.pixel(27, 202), qRgb(255, 255, 255)) << "clipped to its box";
    EXPECT_EQ(image.pixel(22, 207), qRgb(255, 255, 255));
    EXPECT_TRUE(Reddish(image.pixel(139, 219))) << "stretched to the box";
    EXPECT_EQ(image.pixel(141, 219), qRgb(255, 255, 255));
}

TEST(PrintCanvas, TextLinesHangFromTheirTopAtTheirAnchor) {
    QImage image = WhitePage(1200, 400, 600);
    TQtPrintCanvas canvas(image);
    TRpFont font; // Arial 10
    // A size in points keeps its physical size: 10 points at 600 dots per inch.
    EXPECT_EQ(canvas.QtFont(font).pixelSize(), 83);
    const int height = canvas.TextHeight(font);
    EXPECT_GT(height, 83);
    EXPECT_LT(height, 110);
    const int width = canvas.TextWidth(font, "Hommes");
    EXPECT_GT(width, 250);
    EXPECT_LT(width, 350);

    QPainter painter(&image);
    canvas.Begin(painter);
    canvas.DrawTextLine(100, 20, taLeftJustify, font, "Hommes");
    canvas.DrawTextLine(600, 140, taCenter, font, "Hommes");
    canvas.DrawTextLine(1100, 260, taRightJustify, font, "Hommes");
    canvas.End();
    painter.end();

    const QRect left = InkBox(image, {0, 0, 1200, 130});
    const QRect centre = InkBox(image, {0, 130, 1200, 120});
    const QRect right = InkBox(image, {0, 250, 1200, 150});
    ASSERT_FALSE(left.isNull());
    ASSERT_FALSE(centre.isNull());
    ASSERT_FALSE(right.isNull());
    EXPECT_NEAR(left.left(), 100, 10);
    EXPECT_NEAR(centre.center().x(), 600, 10);
    EXPECT_NEAR(right.right(), 1100, 10);
    for (auto [box, top] : {std::pair{left, 20}, std::pair{centre, 140}, std::pair{right, 260}}) {
        EXPECT_GE(box.top(), top);
        EXPECT_LT(box.bottom(), top + height);
    }
}

// A print device that draws A4 pages at 100 dots per inch on images, through the Qt canvas.
class ImageDevice : public TRpPrintDevice {
public:
    static constexpr int kDpi = 100;
    ImageDevice() : measure_(WhitePage(1, 1, kDpi)), canvas_(measure_) {}

    struct Line {
        int page, x, y;
        TAlignment alignment;
        TRpFont font;
        std::string text;
    };
    bool textOnly = false;
    std::vector<QImage> pages;
    std::vector<Line> lines;

    bool Available() override { return true; }
    double LogicalDpiX() override { return kDpi; }
    double LogicalDpiY() override { return kDpi; }
    double PhysicalOffsetX() override { return 25; } // a quarter of an inch
    double PhysicalOffsetY() override { return 25; }
    void BeginDoc(const std::string&, int) override { Open(); }
    void NewPage() override {
        Close();
        Open();
    }
    void EndDoc() override { Close(); }
    void Abort() override { Close(); }
    TRpCanvas& Canvas() override { return canvas_; }

private:
    class RecordingCanvas : public TQtPrintCanvas {
    public:
        RecordingCanvas(QPaintDevice& device, ImageDevice& owner)
            : TQtPrintCanvas(device), owner_(owner) {}
        void DrawTextLine(int x, int y, TAlignment alignment, const TRpFont& font,
                          const std::string& text) override {
            owner_.lines.push_back(
                {static_cast<int>(owner_.pages.size()) - 1, x, y, alignment, font, text});
            TQtPrintCanvas::DrawTextLine(x, y, alignment, font, text);
        }
        void FillRect(const TRect& rect, TColor color) override {
            if (!owner_.textOnly) TQtPrintCanvas::FillRect(rect, color);
        }
        void DrawShape(TRpShapeType shape, const TRect& box, const TRpPen& pen,
                       const TRpBrush& brush) override {
            if (!owner_.textOnly) TQtPrintCanvas::DrawShape(shape, box, pen, brush);
        }
        void DrawPicture(const Picture& picture, const TRect& dest, const TRect& clip) override {
            if (!owner_.textOnly) TQtPrintCanvas::DrawPicture(picture, dest, clip);
        }

    private:
        ImageDevice& owner_;
    };

    void Open() {
        // Printable area: the paper less the offsets on each side.
        pages.push_back(WhitePage(827 - 50, 1169 - 50, kDpi));
        drawing_ = std::make_unique<RecordingCanvas>(pages.back(), *this);
        painter_ = std::make_unique<QPainter>(&pages.back());
        drawing_->Begin(*painter_);
        canvas_.target = drawing_.get();
    }
    void Close() {
        if (!painter_) return;
        canvas_.target = nullptr;
        drawing_->End();
        painter_->end();
        painter_.reset();
    }

    // Forwards to the canvas of the open page; measures on a 100-dpi image before the first.
    class Forwarding : public TRpCanvas {
    public:
        explicit Forwarding(QImage& image) : measure_(image) {}
        TRpCanvas* target = nullptr;
        TRpCanvas& use() { return target ? *target : measure_; }
        int TextWidth(const TRpFont& f, const std::string& t) override {
            return use().TextWidth(f, t);
        }
        int TextHeight(const TRpFont& f) override { return use().TextHeight(f); }
        void FillRect(const TRect& r, TColor c) override { use().FillRect(r, c); }
        void DrawTextLine(int x, int y, TAlignment a, const TRpFont& f,
                          const std::string& t) override {
            use().DrawTextLine(x, y, a, f, t);
        }
        void DrawShape(TRpShapeType s, const TRect& b, const TRpPen& p,
                       const TRpBrush& br) override {
            use().DrawShape(s, b, p, br);
        }
        void DrawPicture(const Picture& p, const TRect& d, const TRect& c) override {
            use().DrawPicture(p, d, c);
        }

    private:
        TQtPrintCanvas measure_;
    };

    QImage measure_;
    Forwarding canvas_;
    std::unique_ptr<RecordingCanvas> drawing_;
    std::unique_ptr<QPainter> painter_;
};

TEST(PrintCanvas, ReportPagesShowEveryLineTheRunDraws) {
    // Text only first: each line's ink lies in its own extent, placed by its alignment.
    TTableReports reports;
    ImageDevice text;
    text.textOnly = true;
    reports.Print(1, text);
    ASSERT_EQ(text.pages.size(), 2u);
    TQtPrintCanvas measure(text.pages[0]);
    int blanks = 0;
    for (const auto& line : text.lines) {
        SCOPED_TRACE(Utf8FromCp1252(line.text));
        const QImage& page = text.pages[line.page];
        const int width = measure.TextWidth(line.font, line.text);
        int left = line.x;
        if (line.alignment == taCenter) left = line.x - width / 2;
        if (line.alignment == taRightJustify) left = line.x - width;
        const QRect extent(left - 3, line.y, width + 6, measure.TextHeight(line.font));
        const QRect ink = InkBox(page, extent);
        if (line.text == " ") {
            EXPECT_TRUE(ink.isNull());
            ++blanks;
            continue;
        }
        ASSERT_FALSE(ink.isNull());
        EXPECT_GE(ink.top(), line.y);
        if (line.alignment == taCenter) {
            EXPECT_NEAR(ink.center().x(), line.x, 4);
        }
    }
    EXPECT_EQ(blanks, 10) << "the children's column's blank cells";

    // Everything: white fills, grey rules, black frame strips around the cells; an empty cell
    // shows its fill and side lines and no text.
    TTableReports again;
    ImageDevice full;
    again.Print(1, full);
    ASSERT_EQ(full.pages.size(), 2u);
    const QImage& page1 = full.pages[0];
    // The two rules (under the column header, above the footer) span the band: 650 screen
    // pixels, two high, outlined black (at 100 dots per inch nothing of their grey is left).
    int ruleRows = 0, black = 0;
    for (int y = 0; y < page1.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < page1.width(); ++x) {
            const QRgb p = page1.pixel(x, y);
            if (p == qRgb(0, 0, 0) || p == qRgb(128, 128, 128)) ++dark;
            if (p == qRgb(0, 0, 0)) ++black;
        }
        if (dark > 600) ++ruleRows;
    }
    EXPECT_GE(ruleRows, 4);
    EXPECT_LE(ruleRows, 6);
    EXPECT_GT(black, 1000);
    for (const auto& line : full.lines) {
        if (line.text == " ") {
            EXPECT_TRUE(InkBox(full.pages[line.page], {line.x - 20, line.y, 40, 12}).isNull());
        }
    }
}

// --- through the system's print queue ---

using test_support::HaveProgram;
using test_support::RunProgram;

// CUPS-PDF writes into ~/PDF of the user who printed, by that user's password entry.
QString PdfFolder() {
    const passwd* user = getpwuid(getuid());
    return QString::fromLocal8Bit(user ? user->pw_dir : "/root") + "/PDF";
}

QSet<QString> PdfFiles() {
    const QStringList files = QDir(PdfFolder()).entryList({"*.pdf"}, QDir::Files);
    return QSet<QString>(files.begin(), files.end());
}

std::string Collapsed(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f';
        if (blank) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

TEST(PrintQueue, TableTwoPrintsOnAnA4PageWithEveryCell) {
    ASSERT_TRUE(HaveProgram("pdftotext") && HaveProgram("pdfinfo"))
        << "poppler-utils (pdftotext, pdfinfo) is needed to read the printed page";
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    ASSERT_EQ(printer.printerName(), "PDF")
        << "no default CUPS-PDF queue: run scripts/print-queue.sh as root";

    const QSet<QString> before = PdfFiles();
    TTableReports reports;
    auto device = DefaultPrintDevice(QString::fromUtf8(" Aperçu avant impression"));
    ASSERT_TRUE(device->Available());
    reports.Print(2, *device);
    device.reset();

    // The queue writes the job's PDF when it has processed it. Other tests may print at the
    // same time: ours is the new file that holds table 2's title.
    QString printed;
    for (int i = 0; i < 600 && printed.isEmpty(); ++i) {
        if (RunProgram("lpstat -o PDF 2>/dev/null").output.empty()) {
            for (const QString& name : PdfFiles() - before) {
                const QString path = PdfFolder() + "/" + name;
                const std::string text =
                    RunProgram("pdftotext -enc UTF-8 '" + path.toStdString() + "' - 2>/dev/null")
                        .output;
                if (text.find("Les intervalles") != std::string::npos) printed = path;
            }
        }
        if (printed.isEmpty()) QThread::msleep(200);
    }
    ASSERT_FALSE(printed.isEmpty()) << "no PDF of table 2 arrived in " << PdfFolder().toStdString();
    const std::string file = printed.toStdString();
    SCOPED_TRACE(file);

    const std::string info = RunProgram("pdfinfo '" + file + "'").output;
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    EXPECT_NE(info.find("avant impression"), std::string::npos) << "the document's title\n" << info;

    const std::string text = Collapsed(RunProgram("pdftotext -enc UTF-8 '" + file + "' -").output);
    const ReferenceTable& table = Table(2);
    for (int row = 0; row < table.RowCount(); ++row)
        for (int column = 0; column < table.ColCount(); ++column) {
            const std::string cell = Collapsed(Utf8FromCp1252(Trimmed(table.Cell(column, row))));
            EXPECT_NE(text.find(cell), std::string::npos) << cell << " in:\n" << text;
        }

    // Positions are measured from the paper's edge: at 254 dots per inch a pixel is a tenth of a
    // millimetre, and the column header's rule spans 34 to 684 screen pixels right of the 10 mm
    // margin (190 to 1910) at 44 pixels below the band, which starts under the title band
    // (100 + 304 + 116 = 520.4).
    const test_support::TempFolder scratch;
    const QString root = QString::fromStdString((scratch / "page").string());
    RunProgram("pdftoppm -r 254 -gray -singlefile '" + file + "' '" + root.toStdString() + "'");
    QImage page;
    ASSERT_TRUE(page.load(root + ".pgm", "PGM")) << "pdftoppm rendered no page";
    EXPECT_EQ(page.width(), 2100);
    EXPECT_NEAR(page.height(), 2970, 1); // 842 points
    int ruleTop = -1, ruleLeft = -1, ruleRight = -1;
    for (int y = 0; y < page.height() && ruleTop < 0; ++y) {
        int dark = 0;
        for (int x = 0; x < page.width(); ++x)
            dark += Dark(page.pixel(x, y));
        if (dark > 1500) {
            const QRect ink = InkBox(page, {0, y, page.width(), 1});
            ruleTop = y;
            ruleLeft = ink.left();
            ruleRight = ink.right() + 1;
        }
    }
    EXPECT_NEAR(ruleTop, 520, 2);
    EXPECT_NEAR(ruleLeft, 190, 2);
    EXPECT_NEAR(ruleRight, 1910, 2);
    QFile::remove(printed);
}

TEST(PrintQueue, NoPrinterInstalledPrintsNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A child process whose CUPS client reaches no scheduler sees no printer at all; its run
    // then opens no page and no document.
    EXPECT_EXIT(
        {
            setenv("CUPS_SERVER", "/nonexistent/tracinor-cups.sock", 1);
            auto device = DefaultPrintDevice(QString::fromUtf8(" Aperçu avant impression"));
            // _exit: the application object of the parent's tests is not torn down here.
            if (!QPrinterInfo::availablePrinters().isEmpty()) _exit(4);
            if (device->Available()) _exit(2);
            TTableReports reports;
            reports.Print(2, *device);
            _exit(reports.ReportFiches.PageNumber() == 0 ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

// What Imprimer says after Oui, through the commands on the system's printer `printer` (the
// default one when empty).
QStringList PrintMessages(const QString& printer) {
    ScriptedDialogs dialogs;
    dialogs.Answers = {mrYes};
    TTableReports reports;
    TTableCommands commands(
        dialogs, &reports, CreateTypeFilter,
        [&](const QString& title) -> std::unique_ptr<TRpPrintDevice> {
            if (printer.isEmpty()) return DefaultPrintDevice(title);
            return std::make_unique<TQtPrintDevice>(QPrinterInfo::printerInfo(printer), title);
        },
        [](const QString&) {});
    commands.Print(TableOfPage(2));
    QStringList texts;
    for (const ScriptedDialogs::Shown& shown : dialogs.Messages)
        texts << shown.Text;
    for (const QString& error : dialogs.Errors)
        texts << error;
    return texts;
}

// A queue that refuses jobs (cupsreject) is said to, and takes none; accepting again, it is a
// printer as any. The queue is the test's own, next to the default one.
TEST(PrintQueue, AQueueThatRefusesJobsIsSaidToRefuseThem) {
    const std::string queue = "TracinorRefusing" + std::to_string(getpid());
    const test_support::ProgramResult added = RunProgram(
        "lpadmin -p " + queue + " -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -E && " +
            "cupsreject " + queue,
        test_support::Errors::Joined);
    ASSERT_EQ(added.status, 0) << added.output << "(a CUPS scheduler: scripts/print-queue.sh)";
    const QString name = QString::fromStdString(queue);
    EXPECT_EQ(PrintMessages(name),
              QStringList({PrintQuestion(),
                           QString::fromUtf8("L'imprimante \u00AB ") + name +
                               QString::fromUtf8(" \u00BB refuse les travaux d'impression.")}));
    EXPECT_EQ(RunProgram("lpstat -o " + queue).output, "");

    ASSERT_EQ(RunProgram("cupsaccept " + queue).status, 0);
    TQtPrintDevice accepting(QPrinterInfo::printerInfo(name), QStringLiteral("t"));
    EXPECT_EQ(accepting.Refusal(), TPrintRefusal::None);
    EXPECT_TRUE(accepting.Available());
    RunProgram("lpadmin -x " + queue);
}

// A print service that does not answer (CUPS_SERVER names a socket no one listens on) is said
// not to, rather than that no printer is installed.
TEST(PrintService, AServiceThatDoesNotAnswerIsSaidToBeUnreachable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const test_support::TempFolder folder;
    const std::string socketPath = (folder / "closed.sock").string();
    {
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(listener); // the socket file stays; connecting to it is refused
    }
    EXPECT_EXIT(
        {
            setenv("CUPS_SERVER", socketPath.c_str(), 1);
            const QStringList shown = PrintMessages(QString());
            _exit(shown == QStringList({PrintQuestion(),
                                        QStringLiteral("Le service d'impression est injoignable.")})
                      ? 0
                      : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace tracinor
