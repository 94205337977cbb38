// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The calls an export run makes of its filter, as values the test filters keep and look at, and
// the layer that turns each call into such a value before passing it on to the filter beneath.
#include <optional>
#include <string>

#include "report_run/Controls.h"
#include "report_run/ExportFilter.h"
#include "report_run/Types.h"

namespace tracinor::test_support {

enum class FilterCallKind { Start, EndPage, NewPage, GraphicOut, BandOut, TextOut, Finish };

// The name of the filter method ("TextOut"); the names in the order of FilterCallKind.
inline const char* CallName(FilterCallKind kind) {
    static const char* const names[] = {"Start",   "EndPage", "NewPage", "GraphicOut",
                                        "BandOut", "TextOut", "Finish"};
    return names[static_cast<int>(kind)];
}

// One call of a run with its arguments; what a call does not carry keeps its default.
struct FilterCall {
    explicit FilterCall(FilterCallKind kind, double x = 0, double y = 0) : Kind(kind), X(x), Y(y) {}

    FilterCallKind Kind;
    int Page = 0; // the NewPage calls so far, this one included: 1 on the first page
    // GraphicOut, BandOut, TextOut: the place the filter was given.
    double X, Y;
    // Start: the paper, and the report's font (TextOut: the text's font).
    int PaperWidth = 0, PaperHeight = 0;
    TRpFont Font;
    // TextOut.
    TColor BackColor = clWhite;
    TAlignment Alignment = taLeftJustify;
    std::string Text;
    // GraphicOut: the control's name and size, and a copy of it when it is a shape (the run's
    // own shapes, such as a frame's sides, last only for the call). BandOut: the band's name.
    std::string Name;
    int Width = 0, Height = 0;
    std::optional<TRpShape> Shape;
    double ExpandedHeight = 0; // BandOut
};

// Overrides every call of a run to show it to `Derived` as a FilterCall (`Derived::Observe`,
// which may raise to end the run there), then passes it on to `Base`.
template <class Derived, class Base> class FilterCallHook : public Base {
public:
    using Base::Base;

    void Start(int paperWidth, int paperHeight, const TRpFont& font) override {
        FilterCall call(FilterCallKind::Start);
        call.PaperWidth = paperWidth;
        call.PaperHeight = paperHeight;
        call.Font = font;
        Show(call);
        Base::Start(paperWidth, paperHeight, font);
    }
    void EndPage() override {
        FilterCall call(FilterCallKind::EndPage);
        Show(call);
        Base::EndPage();
    }
    void NewPage() override {
        ++pages_;
        FilterCall call(FilterCallKind::NewPage);
        Show(call);
        Base::NewPage();
    }
    void GraphicOut(double x, double y, const TRpControl& control) override {
        FilterCall call(FilterCallKind::GraphicOut, x, y);
        call.Name = control.Name;
        call.Width = control.Width;
        call.Height = control.Height;
        if (const auto* shape = dynamic_cast<const TRpShape*>(&control)) call.Shape = *shape;
        Show(call);
        Base::GraphicOut(x, y, control);
    }
    void BandOut(double x, double y, double expandedHeight, const TRpCustomBand& band) override {
        FilterCall call(FilterCallKind::BandOut, x, y);
        call.Name = band.Name;
        call.ExpandedHeight = expandedHeight;
        Show(call);
        Base::BandOut(x, y, expandedHeight, band);
    }
    void TextOut(double x, double y, const TRpFont& font, TColor backColor, TAlignment alignment,
                 const std::string& text) override {
        FilterCall call(FilterCallKind::TextOut, x, y);
        call.Font = font;
        call.BackColor = backColor;
        call.Alignment = alignment;
        call.Text = text;
        Show(call);
        Base::TextOut(x, y, font, backColor, alignment, text);
    }
    void Finish() override {
        FilterCall call(FilterCallKind::Finish);
        Show(call);
        Base::Finish();
    }

private:
    void Show(FilterCall& call) {
        call.Page = pages_;
        static_cast<Derived&>(*this).Observe(call);
    }
    int pages_ = 0;
};

} // namespace tracinor::test_support
