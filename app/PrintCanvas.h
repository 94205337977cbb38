// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Printing on the system's printer through Qt Print Support: the page canvas a print run draws
// on, and the print device that holds the printer.
#include <QFont>
#include <QString>
#include <memory>

#include "report_run/Printer.h"

class QPainter;
class QPaintDevice;
class QPrinter;
class QPrinterInfo;

namespace tracinor {

// A report canvas on a QPainter. Coordinates are pixels of the painter's device, whose origin is
// the printable area's top-left corner (the run subtracts the physical offsets). Fonts keep their
// size in points at the device's resolution; measurements are made on the same device.
class TQtPrintCanvas : public TRpCanvas {
public:
    // `device` gives the resolution and the font metrics; drawing needs Begin.
    explicit TQtPrintCanvas(QPaintDevice& device);

    // Draws through `painter` (already begun on the device) until End.
    void Begin(QPainter& painter) { painter_ = &painter; }
    void End() { painter_ = nullptr; }

    // The Qt font of a report font at this device's resolution.
    QFont QtFont(const TRpFont& font) const;

    int TextWidth(const TRpFont& font, const std::string& text) override;
    int TextHeight(const TRpFont& font) override;
    void FillRect(const TRect& rect, TColor color) override;
    void DrawTextLine(int x, int y, TAlignment alignment, const TRpFont& font,
                      const std::string& text) override;
    void DrawShape(TRpShapeType shape, const TRect& box, const TRpPen& pen,
                   const TRpBrush& brush) override;
    void DrawPicture(const Picture& picture, const TRect& dest, const TRect& clip) override;

private:
    QPaintDevice& device_;
    QPainter* painter_ = nullptr;
};

// Why the system's printer cannot take a document, as the print service (CUPS) tells.
enum class TPrintRefusal {
    None,              // it can
    NoPrinter,         // no printer is installed
    RejectsJobs,       // the queue refuses jobs (cupsreject)
    ServiceUnreachable // the print service does not answer
};

// The print run's device on a QPrinter: one document of A4 portrait pages, no dialog.
class TQtPrintDevice : public TRpPrintDevice {
public:
    // `printer` null: no printer is installed, or the print service does not answer, and
    // nothing will ever print. The print service is asked whether the queue takes jobs.
    TQtPrintDevice(const QPrinterInfo& printer, const QString& title);
    ~TQtPrintDevice() override;
    TQtPrintDevice(const TQtPrintDevice&) = delete;
    TQtPrintDevice& operator=(const TQtPrintDevice&) = delete;

    // False unless the printer takes jobs (Refusal() is None).
    bool Available() override;
    TPrintRefusal Refusal() const { return refusal_; }
    QString PrinterName() const;
    double LogicalDpiX() override;
    double LogicalDpiY() override;
    double PhysicalOffsetX() override;
    double PhysicalOffsetY() override;
    // Raises Error when the printer cannot begin the document.
    void BeginDoc(const std::string& title, int copies) override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    TRpCanvas& Canvas() override;

    QPrinter* Printer() const { return printer_.get(); }

private:
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<TQtPrintCanvas> canvas_;
    TRpScreenCanvas noCanvas_; // when no printer is installed
    QString title_;
    TPrintRefusal refusal_ = TPrintRefusal::None;
};

// The system's default printer (the first installed one when none is the default), one copy,
// A4 portrait, no dialog, documents titled `title`. Available() is false when no printer is
// installed.
std::unique_ptr<TRpPrintDevice> DefaultPrintDevice(const QString& title);

} // namespace tracinor
