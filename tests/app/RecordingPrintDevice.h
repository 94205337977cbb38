// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A print device that records the documents a print run makes, for the tests of the commands.
#include <string>
#include <vector>

#include "report_run/Printer.h"

namespace tracinor {

// Records the documents a print run makes of its pages.
class RecordingPrintDevice : public TRpPrintDevice {
public:
    struct Document {
        std::string Title;
        int Pages = 0;
        bool Ended = false;
    };

    RecordingPrintDevice(bool available, std::vector<Document>& documents)
        : available_(available), documents_(documents) {}
    bool Available() override { return available_; }
    double LogicalDpiX() override { return 96; }
    double LogicalDpiY() override { return 96; }
    double PhysicalOffsetX() override { return 0; }
    double PhysicalOffsetY() override { return 0; }
    void BeginDoc(const std::string& title, int) override { documents_.push_back({title, 1}); }
    void NewPage() override { ++documents_.back().Pages; }
    void EndDoc() override { documents_.back().Ended = true; }
    void Abort() override {}
    TRpCanvas& Canvas() override { return canvas_; }

private:
    bool available_;
    std::vector<Document>& documents_;
    TRpScreenCanvas canvas_;
};

} // namespace tracinor
