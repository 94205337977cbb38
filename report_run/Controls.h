// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bands and the printable controls the templates place on them.
#include <memory>
#include <string>
#include <vector>

#include "platform/Pictures.h"
#include "report_run/Types.h"

namespace tracinor {

class TRpControl {
public:
    virtual ~TRpControl() = default;

    std::string Name;
    // Place and size as designed, in screen pixels at 96 pixels per inch. A temporary shape of
    // a run carries run pixels in Width and Height.
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Enabled = true;
    int Tag = 0;

    // The same place and size as the report stores them, in tenths of a millimetre.
    double PosX() const { return Left * kTenthsPerPixel; }
    double PosY() const { return Top * kTenthsPerPixel; }
    double SizeX() const { return Width * kTenthsPerPixel; }
    double SizeY() const { return Height * kTenthsPerPixel; }

    void SetBounds(int left, int top, int width, int height) {
        Left = left;
        Top = top;
        Width = width;
        Height = height;
    }
};

struct TRpFrame {
    bool LeftSide = false;
    bool TopSide = false;
    bool RightSide = false;
    bool BottomSide = false;
    int Width = 1; // points; -1 is a hairline
    TColor Color = clBlack;

    bool Any() const { return LeftSide || TopSide || RightSide || BottomSide; }
    bool All() const { return LeftSide && TopSide && RightSide && BottomSide; }
};

class TRpCustomLabel : public TRpControl {
public:
    std::string Caption;
    TRpFont Font;
    TColor Color = clWhite;
    bool Transparent = false;
    TAlignment Alignment = taLeftJustify;
    bool AutoSize = false;
    bool AutoStretch = false;
    bool WordWrap = true;
    TRpFrame Frame;
};

class TRpLabel : public TRpCustomLabel {};

class TRpShape : public TRpControl {
public:
    TRpShapeType Shape = rpsRectangle;
    TRpBrush Brush;
    TRpPen Pen;
};

class TRpImage : public TRpControl {
public:
    ::tracinor::Picture Picture;
    bool AutoSize = false;
    bool Stretch = false;
    bool Center = false;
};

enum TRpBandType { btTitle, btPageHeader, btColumnHeader, btDetail, btPageFooter };
const char* BandTypeName(TRpBandType type);

class TRpCustomBand {
public:
    TRpCustomBand(std::string name, TRpBandType type, int width, int height);

    std::string Name;
    TRpBandType BandType;
    int Width;  // pixels, as designed
    int Height; // pixels, as designed
    TColor Color = clWhite;
    bool TransparentBand = false;
    bool Enabled = true;
    TRpFrame Frame;

    double SizeX() const { return Width * kTenthsPerPixel; }
    double SizeY() const { return Height * kTenthsPerPixel; }

    // The band's controls in control order; the band owns them.
    const std::vector<std::unique_ptr<TRpControl>>& Controls() const { return controls_; }
    template <class T> T* Add(std::string name) {
        auto control = std::make_unique<T>();
        control->Name = std::move(name);
        T* raw = control.get();
        controls_.push_back(std::move(control));
        return raw;
    }

private:
    std::vector<std::unique_ptr<TRpControl>> controls_;
};

} // namespace tracinor
