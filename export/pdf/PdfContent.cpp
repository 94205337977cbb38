// SPDX-License-Identifier: GPL-3.0-or-later
// Page content of the PDF document filter: drawing items from the run's calls, and the
// operators each item appends to the current page.
#include <algorithm>
#include <array>
#include <string>

#include "export/pdf/PdfFilter.h"
#include "export/pdf/PdfFonts.h"
#include "platform/Errors.h"
#include "platform/Numbers.h"
#include "platform/Pictures.h"
#include "platform/Rounding.h"
#include "platform/fonts/Fonts.h"
#include "report_run/Controls.h"

namespace tracinor {
namespace {

// Cuts towards zero and does not round: 12.9 gives 12 and -3.7 gives -3. The value must fit a
// long, as the conversion is undefined beyond it.
long Truncated(double value) {
    return static_cast<long>(value);
}

std::string Int(double value) {
    return std::to_string(Truncated(value));
}

// Fills up to the width but never shortens: with width 6, "3.1" gets three blanks in front and a
// text of 8 characters stays as it is.
std::string PadLeft(std::string text, size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

// "%6.1f"
std::string Real6_1(double value) {
    return PadLeft(FormatFixed(value, 1), 6);
}

// "%2.0f w"
std::string NarrowPenLine(double penWidth) {
    return PadLeft(FormatFixed(penWidth, 0), 2) + " w";
}

// "%f w": two decimals.
std::string PenLine(double penWidth) {
    return FormatFixed(penWidth, 2) + " w";
}

// Removes blanks only, not tabs or line ends. A text of nothing but blanks has no first character
// to find and gives an empty one.
std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// "%d %d m %d %d l s"
std::string LineOperators(double x0, double y0, double x1, double y1) {
    // The operator s closes the path and strokes it with the current pen, so colour and width have
    // to be appended before this line.
    return Int(x0) + " " + Int(y0) + " m " + Int(x1) + " " + Int(y1) + " l s";
}

TPDFRGB ToRGB(TColor color) {
    TColor rgb = ColorToRGB(color);
    return {static_cast<uint8_t>(RedOf(rgb)), static_cast<uint8_t>(GreenOf(rgb)),
            static_cast<uint8_t>(BlueOf(rgb))};
}

uint8_t ShapeKindOf(TRpShapeType shape) {
    switch (shape) {
    case rpsRectangle:
        return skRectangle;
    case rpsCircle:
        return skEllipse;
    case rpsHorLine:
        return skHorLine;
    case rpsVertLine:
        return skVertLine;
    case rpsRoundRect:
        return skDiagonal;
    case rpsTopAndBottom:
        return skTopAndBottom;
    case rpsRightAndLeft:
        return skRightAndLeft;
    }
    // Stands after the switch and not in a default case, so a compiler that checks switches over
    // enumerations can still report a value without a case.
    return skRectangle;
}

std::string TrimmedFace(const std::string& face) {
    return Trim(face);
}

// Joins trimmed name, style letters, charset and base name with tabs. Bold "Times New Roman" with
// charset 0 gives the fields "Times New Roman", "B", "0" and "TimesNewRoman,Bold". A plain font
// leaves the style field empty, but its tab stays, so the fields keep their places.
std::string FontKeyOf(const std::string& face, bool bold, bool italic, int charset) {
    const std::string name = TrimmedFace(face);
    std::string style;
    if (bold) style += 'B';
    if (italic) style += 'I';
    std::string base;
    for (char c : name)
        if (c != ' ') base += c;
    if (bold || italic) {
        base += ',';
        if (bold) base += "Bold";
        if (italic) base += "Italic";
    }
    return name + '\t' + style + '\t' + std::to_string(charset) + '\t' + base;
}

// Folds only the ASCII letters, independent of the locale; accented letters must match byte for
// byte. The comparison of sizes also keeps the index within both strings.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// One Bézier quarter of an ellipse from (x0, y0) to (x1, y1), its control points pulled
// towards the corner the quarter goes round.
std::string CurveLine(double x0, double y0, double x1, double y1, double kx, double ky) {
    double c1x, c1y, c2x, c2y;
    // The direction of travel tells which quarter is meant, and the four cases fit a clockwise
    // round with y pointing up. Going from the top to the right, x grows and y falls: the curve
    // leaves horizontally and arrives vertically. Drawn the other way round, the control points
    // would lie on the wrong axes.
    if (x0 < x1 && y0 < y1) {
        c1x = x0, c1y = y0 + ky, c2x = x1 - kx, c2y = y1;
    } else if (x0 < x1) {
        c1x = x0 + kx, c1y = y0, c2x = x1, c2y = y1 + ky;
    } else if (y0 < y1) {
        c1x = x0 - kx, c1y = y0, c2x = x1, c2y = y1 - ky;
    } else {
        c1x = x0, c1y = y0 - ky, c2x = x1 + kx, c2y = y1;
    }
    std::string line;
    for (double v : {c1x, c1y, c2x, c2y, x1, y1}) {
        // The blanks are needed beside the padding of Real6_1: a number of six or more characters
        // gets no padding and would run into its neighbour.
        line += ' ';
        line += Real6_1(v);
        line += ' ';
    }
    return Trim(line) + " c";
}

} // namespace

std::string PdfColorText(TPDFRGB rgb) {
    // A component has 256 values: each is formatted once, and a page's shapes take it from there.
    static const std::array<std::string, 256> kComponents = [] {
        std::array<std::string, 256> components;
        for (size_t value = 0; value < components.size(); ++value)
            components[value] = FormatFixed(static_cast<double>(value) / 255.0, 2);
        return components;
    }();
    // Gives the three numbers without an operator, so the caller decides between rg for filling
    // and RG for stroking. Red 255, green 128 and blue 0 become "1.00 0.50 0.00". An 8-bit
    // component cannot index past the table.
    std::string text = kComponents[rgb.Red];
    text.append(" ").append(kComponents[rgb.Green]).append(" ").append(kComponents[rgb.Blue]);
    return Trim(text);
}

std::string PdfColorText(TColor color) {
    return PdfColorText(ToRGB(color));
}

// Parentheses delimit a PDF string and the backslash starts an escape, so each of them gets a
// backslash in front: the 4 characters of "a(b)" become 6. The caller adds the enclosing
// parentheses.
std::string PdfEscape(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size() + 8);
    for (char c : text) {
        // A reader takes any line end inside a string for a line feed: both are written as
        // escapes.
        if (c == '\r') {
            escaped += "\\r";
            continue;
        }
        if (c == '\n') {
            escaped += "\\n";
            continue;
        }
        if (c == '\\' || c == '(' || c == ')') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Builds the key with the same function the item writer uses, so that a font looked up by this key
// finds the number its text was written with.
std::string PdfFontKey(const TRpFont& font) {
    return FontKeyOf(font.Name, font.Bold(), font.Italic(), font.Charset);
}

// The number is the position in reportFonts_, and page content already written refers to it
// through the resource name. Entries may therefore be added only at the end, never moved. "ARIAL"
// and "Arial" share a number, and the spelling met first is the one kept.
int TRpPDFDocumentFilter::FontNumber(const std::string& key) {
    for (size_t i = 0; i < reportFonts_.size(); ++i)
        if (EqualIgnoringCase(reportFonts_[i], key)) return static_cast<int>(i);
    reportFonts_.push_back(key);
    return static_cast<int>(reportFonts_.size() - 1);
}

// --- items from the run's calls ---

void TRpPDFDocumentFilter::TextOut(double x, double y, const TRpFont& font, TColor,
                                   TAlignment alignment, const std::string& text) {
    if (!pageOpen_) StartPdfPage();
    const TRpPrinter& printer = RunPrinter();
    // Position and text width are both whole printer units here, so they can be subtracted before
    // the scale is applied. Halving drops a remainder: a centred text 101 wide moves left by 50.
    long px = printer.XPos(x);
    const long py = printer.YPos(y);
    const long width = fonts::TextExtent(font.Name, font.Size, font.Style, text);
    if (alignment == taRightJustify)
        px -= width;
    else if (alignment == taCenter)
        px -= width / 2;

    TPDFItemRec item;
    item.Kind = IT_TEXT;
    item.X = static_cast<double>(px) * horzScale_;
    // The y passed in is the top of the text, but PDF places text by its baseline. Adding the font
    // size moves down to it: a top at 100 with size 12 gives 112.
    item.Y = font.Size + static_cast<double>(py) * vertScale_;
    item.FontName = font.Name;
    item.Text = text;
    item.Charset = static_cast<uint8_t>(font.Charset);
    item.FontSize = font.Size;
    item.Bold = font.Bold();
    item.Italic = font.Italic();
    item.FillColor = ToRGB(font.Color);
    WriteItemEntry(item);
}

// A control that is neither a shape nor an image draws nothing, though the call still opens a page
// if none is open.
void TRpPDFDocumentFilter::GraphicOut(double x, double y, const TRpControl& control) {
    if (!pageOpen_) StartPdfPage();
    if (auto* shape = dynamic_cast<const TRpShape*>(&control))
        ShapeItems(x, y, *shape);
    else if (auto* image = dynamic_cast<const TRpImage*>(&control))
        ImageItem(x, y, *image);
}

void TRpPDFDocumentFilter::ShapeItems(double x, double y, const TRpShape& shape) {
    TPDFItemRec item;
    item.Kind = IT_SHAPE;
    item.ShapeKind = ShapeKindOf(shape.Shape);
    item.X = x * horzScale_;
    item.Y = y * vertScale_;
    item.Width = shape.Width * horzScale_;
    item.Height = shape.Height * horzScale_;
    item.PenWidth = shape.Pen.Width;
    item.StrokeColor = ToRGB(shape.Pen.Color);
    item.FillColor = ToRGB(shape.Brush.Color);
    item.Fill = shape.Brush.Style != bsClear;
    // WriteItemEntry adds the top margin to the record it is given. The copy takes that change, so
    // `item` goes into the second call with its Y unshifted; one shared record would set the
    // outline lower by another margin.
    TPDFItemRec first = item;
    WriteItemEntry(first);
    if (shape.Pen.Style != psClear) {
        // PDF paints later operators over earlier ones, so a rectangle's outline has to follow its
        // fill to stay visible at the edges.
        item.Fill = false;
        WriteItemEntry(item);
    }
}

void TRpPDFDocumentFilter::ImageItem(double x, double y, const TRpImage& image) {
    const int boxWidth = std::max(image.Width, 0);
    int boxHeight = std::max(image.Height, 0);
    // The picture is drawn on a bitmap of the box (or of its own size), which is what the
    // document holds; the drawing and its encoding are made once and kept with the picture.
    int bitmapWidth = boxWidth, bitmapHeight = boxHeight;
    const char* drawing = "natural";
    double scaleX = 1, scaleY = 1;
    bool scalesFixed = false;
    const Picture& picture = image.Picture;
    const bool hasPicture = !picture.Empty();

    // The document holds the picture's own pixels here and the scales fit them to the box: a
    // picture of 200 by 100 in a box of 100 by 50 gets 0.5 both ways. This tag takes precedence
    // over Stretch.
    if (image.Tag == kPictureTagOwnSize) {
        // The picture at its own size, scaled to the box when placed.
        bitmapWidth = hasPicture ? picture.Width() : 0;
        bitmapHeight = hasPicture ? picture.Height() : 0;
        if (bitmapWidth > 0 && bitmapHeight > 0) {
            scaleX = static_cast<double>(boxWidth) / bitmapWidth;
            scaleY = static_cast<double>(boxHeight) / bitmapHeight;
        }
        scalesFixed = true;
    } else if (image.Stretch) {
        drawing = "stretched";
    } else {
        if (image.Tag == kPictureTagPrinterResolution) {
            // Scaled for the printer's resolution. No printer is reachable from a save, so the
            // device is taken to have the screen's resolution.
            constexpr double kPrinterPixelsPerInch = kScreenPixelsPerInch;
            const double factor = kScreenPixelsPerInch / kPrinterPixelsPerInch;
            scaleX = scaleY = factor;
            scalesFixed = true;
            boxHeight = static_cast<int>(Round(boxHeight * factor));
        }
    }
    // Leaves without an item when there are no pixels to place, which includes an own-size image
    // without a picture. It also keeps zero out of the divisions below.
    if (bitmapWidth <= 0 || bitmapHeight <= 0) return;

    TPDFItemRec item;
    item.Kind = IT_IMAGE;
    item.X = x * horzScale_;
    // PDF places an image by its lower left corner, so the item takes the bottom edge of the box:
    // y 10 and a height of 50 give 60 before scaling.
    item.Y = (y + boxHeight) * vertScale_;
    item.Width = bitmapWidth * horzScale_;
    item.Height = bitmapHeight * horzScale_;
    // In these cases the bitmap was made in the size of the box, so both quotients come to 1.
    if (!scalesFixed) {
        scaleX = static_cast<double>(boxWidth) / bitmapWidth;
        scaleY = static_cast<double>(boxHeight) / bitmapHeight;
    }
    item.HorzScale = scaleX;
    item.VertScale = scaleY;
    item.PictureWidth = bitmapWidth;
    item.PictureHeight = bitmapHeight;

    // Own-size and natural images share the word "natural": at equal bitmap sizes they are drawn
    // the same way, so one kept form serves both. The prefix sets it apart from the forms other
    // filters keep with the same picture.
    const std::string form = std::string("PDF LZW ASCII85 ") + drawing + " " +
                             std::to_string(bitmapWidth) + "x" + std::to_string(bitmapHeight);
    const Picture::Form text = picture.FormOf(form, [&] {
        Bitmap bitmap(bitmapWidth, bitmapHeight);
        if (hasPicture) {
            if (image.Stretch && image.Tag != kPictureTagOwnSize)
                DrawStretched(bitmap, picture.Pixels());
            else
                DrawNatural(bitmap, picture.Pixels(), 0, 0);
        }
        ByteStream compressed, encoded;
        // Only the pixels are encoded, three bytes each and without a file header, since
        // WriteImage states size and colour space as operators.
        LzwEncode(bitmap.rgb, compressed);
        Ascii85Encode(compressed, encoded);
        return encoded;
    });
    item.PictureData.assign(text->begin(), text->end());
    // Lists the filters in the order a reader applies them, the reverse of the encoding above.
    item.PictureFilters = "/ASCII85Decode /LZWDecode";
    WriteItemEntry(item);
}

// --- the item writer ---

void TRpPDFDocumentFilter::WriteItemEntry(TPDFItemRec& item) {
    if (!pageOpen_) StartPdfPage();
    item.Y += topMargin_;
    WriteItem(item);
}

void TRpPDFDocumentFilter::WriteItem(TPDFItemRec& item) {
    if (item.Kind == IT_INVALID) throw Error("Internal error: IT_INVALID");
    // Items measure down from the top of the page, PDF up from the bottom. With a page height of
    // 842, no lift and an item at 112, the result is 730.
    const double pdfY = pageHeight_ - item.Y + verticalLift_;
    switch (item.Kind) {
    case IT_NEWPAGE:
        EndPdfPage();
        StartPdfPage();
        break;
    case IT_TEXT: {
        const int number =
            FontNumber(FontKeyOf(item.FontName, item.Bold, item.Italic, item.Charset));
        // Each text item sets its own colour and font, so it does not depend on what the item
        // before it left behind.
        AppendTextLine(PdfColorText(item.FillColor) + " rg");
        AppendTextLine("/" + PdfFontResourceName(number) + " " + std::to_string(item.FontSize) +
                       " Tf");
        // Tm replaces the text matrix and does not add to it, so the position is absolute on the
        // page. Fractions are cut: 72.9 becomes 72.
        AppendTextLine(" 1 0 0 1 " + Int(item.X) + " " + Int(pdfY) + " Tm (" +
                       PdfEscape(item.Text) + ") Tj");
        break;
    }
    case IT_SHAPE:
        WriteShape(item, pdfY);
        break;
    case IT_IMAGE:
        WriteImage(item, pdfY);
        break;
    default:
        throw Error("Internal error: IT_INVALID");
    }
}

void TRpPDFDocumentFilter::WriteShape(const TPDFItemRec& item, double yt) {
    // `yt` is the top edge in PDF coordinates, so the bottom edge of a shape is yt - h throughout.
    const double x = item.X, w = item.Width, h = item.Height, pw = item.PenWidth;
    const std::string stroke = PdfColorText(item.StrokeColor) + " RG";
    switch (item.ShapeKind) {
    case skRectangle:
        AppendGraphicsLine(PenLine(pw));
        AppendGraphicsLine(item.Fill ? PdfColorText(item.FillColor) + " rg" : stroke);
        // The operator re starts from the lower left corner. Position and size are cut separately,
        // so x 10.7 with width 20.6 gives 10 and 20 and a right edge at 30.
        AppendGraphicsLine(Int(x) + " " + Int(yt - h) + " " + Int(w) + " " + Int(h) + " re " +
                           (item.Fill ? "f" : "s"));
        break;
    case skEllipse: {
        AppendGraphicsLine(NarrowPenLine(pw));
        AppendGraphicsLine(stroke);
        // Starts at the top middle. The four curves then go clockwise, each from the point where
        // the last one ended, as CurveLine expects.
        AppendGraphicsLine(Real6_1(x + w / 2) + " " + Real6_1(yt) + " m");
        const double rx = w / 2, ry = h / 2;
        // Distance of the control points from the ends of a quarter, in proportion to each radius:
        // a width of 100 gives rx 50 and kx of about 27.6.
        const double kx = rx * 0.55229, ky = ry * 0.55229;
        AppendGraphicsLine(CurveLine(x + rx, yt, x + w, yt - ry, kx, ky));
        AppendGraphicsLine(CurveLine(x + w, yt - ry, x + rx, yt - h, kx, ky));
        AppendGraphicsLine(CurveLine(x + rx, yt - h, x, yt - ry, kx, ky));
        // The stroke operator follows the last quarter only; after an earlier one it would end the
        // path and leave the next curve without a current point.
        AppendGraphicsLine(CurveLine(x, yt - ry, x + rx, yt, kx, ky) + " s");
        break;
    }
    case skHorLine:
        AppendGraphicsLine(NarrowPenLine(pw));
        AppendGraphicsLine(stroke);
        // The line runs through the middle of the control's height: a top at 100 and a height of
        // 10 put it at 95.
        AppendGraphicsLine(LineOperators(x, yt - h / 2, x + w, yt - h / 2));
        break;
    case skVertLine:
        AppendGraphicsLine(NarrowPenLine(pw));
        AppendGraphicsLine(stroke);
        AppendGraphicsLine(LineOperators(x + w / 2, yt - h, x + w / 2, yt));
        break;
    case skDiagonal:
        AppendGraphicsLine(PenLine(pw));
        AppendGraphicsLine(stroke);
        AppendGraphicsLine(LineOperators(x, yt, x + w, yt - h));
        break;
    case skTopAndBottom:
        AppendGraphicsLine(NarrowPenLine(pw));
        AppendGraphicsLine(stroke);
        AppendGraphicsLine(LineOperators(x, yt, x + w, yt));
        AppendGraphicsLine(LineOperators(x, yt - h, x + w, yt - h));
        break;
    case skRightAndLeft:
        AppendGraphicsLine(NarrowPenLine(pw));
        AppendGraphicsLine(stroke);
        AppendGraphicsLine(LineOperators(x, yt - h, x, yt));
        AppendGraphicsLine(LineOperators(x + w, yt - h, x + w, yt));
        break;
    // An unknown kind draws nothing, whereas WriteItem throws for an unknown item kind.
    default:
        break;
    }
}

void TRpPDFDocumentFilter::WriteImage(const TPDFItemRec& item, double pdfY) {
    // An image fills a square of side 1, which this matrix stretches to the final size with its
    // lower left corner at the item's position: 200 wide at scale 0.5 gives 100. The pair q and Q
    // confines the matrix to this image, so later items keep their coordinates.
    AppendGraphicsLine("q " + Int(item.Width * item.HorzScale) + " 0 0 " +
                       Int(item.Height * item.VertScale) + " " + Int(item.X) + " " + Int(pdfY) +
                       " cm");
    AppendGraphicsLine("BI");
    AppendGraphicsLine("/Width " + std::to_string(item.PictureWidth));
    // Width and height count the pixels in the data, not the size on the page. With three
    // components of 8 bits they tell a reader how many decoded bytes belong to the image.
    AppendGraphicsLine("/Height " + std::to_string(item.PictureHeight));
    AppendGraphicsLine("/BitsPerComponent 8");
    AppendGraphicsLine("/ColorSpace /DeviceRGB");
    AppendGraphicsLine("/Filter [" + item.PictureFilters + "]");
    AppendGraphicsLine("ID");
    AppendGraphicsLine(item.PictureData);
    AppendGraphicsLine("EI");
    AppendGraphicsLine("Q");
}

} // namespace tracinor
