// SPDX-License-Identifier: GPL-3.0-or-later
// draw_pictures: draws the pictures shipped with the program and writes them as JPEG and PNG
// files.
//
//   draw_pictures OUTPUT_FOLDER
//   draw_pictures --icon SIZE FILE    the desktop icon at SIZE pixels, a PNG with transparency
//
// One function per picture; each returns its bitmap, and main writes every picture into the
// folder. The window's pictures (the strips, the banner, the diagram, the watermark) are drawn
// once at their own size and again for screens of 1.5, 2 and 3 device pixels a pixel (NAME@2x.png
// and so on, PNG): every length of the drawing is multiplied by the ratio, so that on such a
// screen they are as sharp as the text. The output is committed to resources/ and compiled into
// the program, so this runs only when a picture changes. The drawing depends on the installed bold
// sans face (found through the font layer) and on FreeType; the same machine gives the same bytes.
#include "platform/Errors.h"
#include "platform/fonts/Fonts.h"
#include "platform/files/OutputFile.h"
#include "platform/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

namespace {

using tracinor::Bitmap;

struct Rgb {
    uint8_t r, g, b;
};

// A coverage layer (0 to 1 per pixel) the size of the picture; layers are painted in order.
struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<float> values;
    Coverage(int w, int h)
        : width(w), height(h), values(static_cast<size_t>(w) * static_cast<size_t>(h), 0.0f) {}

    // The value of pixel (x, y), which lies in the layer.
    float& At(int x, int y) { return values[Index(x, y)]; }
    float At(int x, int y) const { return values[Index(x, y)]; }
    size_t Index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    }

    // Adds an 8-bit FreeType bitmap whose top-left pixel lands on (left, top).
    void Add(const FT_Bitmap& bitmap, int left, int top) {
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int y = top + static_cast<int>(row);
            if (y < 0 || y >= height) continue;
            const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = left + static_cast<int>(col);
                if (x < 0 || x >= width) continue;
                float& value = At(x, y);
                value = std::min(1.0f, value + src[col] / 255.0f);
            }
        }
    }
};

void Paint(Bitmap& picture, const Coverage& layer, Rgb colour) {
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const float a = layer.At(x, y);
            if (a <= 0.0f) continue;
            uint8_t* p = picture.Pixel(x, y);
            const uint8_t target[3] = {colour.r, colour.g, colour.b};
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(std::lround(p[c] + (target[c] - p[c]) * a));
        }
}

// The file of the bold face that stands for Arial Bold (Liberation Sans Bold on Debian), as the
// system's font layer resolves it.
std::string BoldSansFile() {
    return tracinor::fonts::ResolvedFile("Arial", tracinor::fsBold);
}

class Face {
public:
    explicit Face(const std::string& file) {
        if (FT_Init_FreeType(&library_) != 0) throw tracinor::FontError("FreeType fails to start");
        if (FT_New_Face(library_, file.c_str(), 0, &face_) != 0) {
            FT_Done_FreeType(library_);
            throw tracinor::FontError("Cannot open the face \"" + file + "\"");
        }
    }
    ~Face() {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    FT_Library Library() const { return library_; }
    FT_Face Get() const { return face_; }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// Outlined capitals: `text` in the face at `pixelSize`, letters `tracking` pixels apart, the
// outline `stroke` pixels wide in `outline`, the interior in `fill`, centred on the picture.
void DrawOutlinedText(Bitmap& picture, const Face& face, const std::string& text, double pixelSize,
                      double tracking, double stroke, Rgb outline, Rgb fill) {
    FT_Face ft = face.Get();
    FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(std::lround(pixelSize * 64)), 72, 72);

    // Measure: advances in 26.6 pixels, and the ink box of the capitals.
    struct Placed {
        FT_UInt index;
        FT_Pos x;
    };
    std::vector<Placed> glyphs;
    FT_Pos pen = 0;
    FT_BBox ink{0, 0, 0, 0};
    bool first = true;
    for (char c : text) {
        const FT_UInt index = FT_Get_Char_Index(ft, static_cast<unsigned char>(c));
        if (FT_Load_Glyph(ft, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
            throw tracinor::FontError(std::string("Cannot load the glyph of ") + c);
        FT_BBox box;
        FT_Outline_Get_CBox(&ft->glyph->outline, &box);
        box.xMin += pen;
        box.xMax += pen;
        if (first) {
            ink = box;
            first = false;
        } else {
            ink.xMin = std::min(ink.xMin, box.xMin);
            ink.xMax = std::max(ink.xMax, box.xMax);
            ink.yMin = std::min(ink.yMin, box.yMin);
            ink.yMax = std::max(ink.yMax, box.yMax);
        }
        glyphs.push_back({index, pen});
        pen += ft->glyph->advance.x + static_cast<FT_Pos>(std::lround(tracking * 64));
    }

    // Origin so that the ink box sits in the middle of the picture.
    const double originX = picture.width / 2.0 - static_cast<double>(ink.xMin + ink.xMax) / 128.0;
    const double baseline = picture.height / 2.0 + static_cast<double>(ink.yMin + ink.yMax) / 128.0;

    FT_Stroker stroker = nullptr;
    FT_Stroker_New(face.Library(), &stroker);
    FT_Stroker_Set(stroker, static_cast<FT_Fixed>(std::lround(stroke / 2 * 64)),
                   FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);

    Coverage interior(picture.width, picture.height);
    Coverage edge(picture.width, picture.height);
    for (const Placed& placed : glyphs) {
        FT_Load_Glyph(ft, placed.index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
        const double x = originX + static_cast<double>(placed.x) / 64.0;
        const int whole = static_cast<int>(std::floor(x));
        FT_Vector offset{static_cast<FT_Pos>(std::lround((x - whole) * 64)), 0};
        const int baseRow = static_cast<int>(std::floor(baseline));
        offset.y = -static_cast<FT_Pos>(std::lround((baseline - baseRow) * 64));

        auto render = [&](FT_Glyph glyph, Coverage& layer) {
            if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, &offset, 1) == 0) {
                auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
                layer.Add(bitmap->bitmap, whole + bitmap->left, baseRow - bitmap->top);
            }
            FT_Done_Glyph(glyph);
        };
        FT_Glyph filled = nullptr;
        FT_Get_Glyph(ft->glyph, &filled);
        FT_Glyph border = nullptr;
        FT_Glyph_Copy(filled, &border);
        FT_Glyph_Stroke(&border, stroker, 1);
        render(filled, interior);
        render(border, edge);
    }
    FT_Stroker_Done(stroker);

    Paint(picture, interior, fill);
    Paint(picture, edge, outline);
}

// RpImage4: the report logo, the product-name banner at 433 x 66.
Bitmap DrawRpImage4(const Face& boldSans) {
    Bitmap picture(433, 66);
    DrawOutlinedText(picture, boldSans, "TRACINOR", 65.0, 5.0, 2.6, Rgb{232, 106, 90},
                     Rgb{253, 232, 227});
    return picture;
}

// The regular face that stands for Arial (Liberation Sans on Debian).
std::string RegularSansFile() {
    return tracinor::fonts::ResolvedFile("Arial", 0);
}

const Rgb kMaroon{128, 0, 0};
const Rgb kWhite{255, 255, 255};

void Fill(Bitmap& picture, Rgb colour) {
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            uint8_t* p = picture.Pixel(x, y);
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
        }
}

// Coverage of a rectangle with rounded corners, sampled four times a pixel in each direction.
// `corners` picks the rounded corners: 1 top-left, 2 top-right, 4 bottom-left, 8 bottom-right.
Coverage RoundedRect(int width, int height, double left, double top, double right, double bottom,
                     double radius, unsigned corners) {
    Coverage layer(width, height);
    const int samples = 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int inside = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    const double px = x + (sx + 0.5) / samples;
                    const double py = y + (sy + 0.5) / samples;
                    if (px < left || px > right || py < top || py > bottom) continue;
                    const bool nearLeft = px<left + radius, nearRight = px> right - radius;
                    const bool nearTop = py<top + radius, nearBottom = py> bottom - radius;
                    double cx = 0, cy = 0;
                    bool rounded = false;
                    if (nearLeft && nearTop && (corners & 1)) {
                        cx = left + radius, cy = top + radius, rounded = true;
                    } else if (nearRight && nearTop && (corners & 2)) {
                        cx = right - radius, cy = top + radius, rounded = true;
                    } else if (nearLeft && nearBottom && (corners & 4)) {
                        cx = left + radius, cy = bottom - radius, rounded = true;
                    } else if (nearRight && nearBottom && (corners & 8)) {
                        cx = right - radius, cy = bottom - radius, rounded = true;
                    }
                    if (rounded && std::hypot(px - cx, py - cy) > radius) continue;
                    ++inside;
                }
            layer.At(x, y) = static_cast<float>(inside) / (samples * samples);
        }
    return layer;
}

struct Point {
    double x, y;
};

// Adds a polyline of the given width to a layer, anti-aliased by its distance to each segment.
void AddPolyline(Coverage& layer, const std::vector<Point>& points, double width) {
    const double half = width / 2;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Point a = points[i], b = points[i + 1];
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - half - 1)));
        const int x1 =
            std::min(layer.width - 1, static_cast<int>(std::ceil(std::max(a.x, b.x) + half + 1)));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - half - 1)));
        const int y1 =
            std::min(layer.height - 1, static_cast<int>(std::ceil(std::max(a.y, b.y) + half + 1)));
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length2 = dx * dx + dy * dy;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                double t = length2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0;
                t = std::clamp(t, 0.0, 1.0);
                const double d = std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
                const float c = static_cast<float>(std::clamp(half + 0.5 - d, 0.0, 1.0));
                float& value = layer.At(x, y);
                value = std::max(value, c);
            }
    }
}

// Sets the face's size in pixels: whole sizes as pixel sizes, others in 64ths of a pixel.
void SetPixelSize(FT_Face ft, double pixelSize) {
    if (pixelSize == std::floor(pixelSize))
        FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(pixelSize));
    else
        FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(std::lround(pixelSize * 64)), 72, 72);
}

// One line of text with its left end at `left` and its baseline at `baseline`.
void DrawText(Bitmap& picture, const Face& face, const std::string& text, double pixelSize,
              double left, double baseline, Rgb colour) {
    FT_Face ft = face.Get();
    SetPixelSize(ft, pixelSize);
    Coverage layer(picture.width, picture.height);
    double pen = left;
    for (char c : text) {
        if (FT_Load_Char(ft, static_cast<unsigned char>(c), FT_LOAD_RENDER) != 0)
            throw tracinor::FontError(std::string("Cannot load the glyph of ") + c);
        layer.Add(ft->glyph->bitmap, static_cast<int>(std::lround(pen)) + ft->glyph->bitmap_left,
                  static_cast<int>(std::lround(baseline)) - ft->glyph->bitmap_top);
        pen += static_cast<double>(ft->glyph->advance.x) / 64.0;
    }
    Paint(picture, layer, colour);
}

// Width of a line of text in pixels.
double TextWidth(const Face& face, const std::string& text, double pixelSize) {
    FT_Face ft = face.Get();
    SetPixelSize(ft, pixelSize);
    double pen = 0;
    for (char c : text) {
        FT_Load_Char(ft, static_cast<unsigned char>(c), FT_LOAD_DEFAULT);
        pen += static_cast<double>(ft->glyph->advance.x) / 64.0;
    }
    return pen;
}

// The number of pixels a length of `length` pixels of a picture takes at the ratio `r`: the
// length times the ratio, a fraction of a pixel counting as a whole one.
int Scaled(int length, double r) {
    return static_cast<int>(std::ceil(length * r - 1e-9));
}

// The left strip behind the sidebar: maroon, its right-hand edge a white band whose top and
// bottom corners are rounded and which opens onto the page area. `r`: the device pixel ratio,
// as for every picture of the window.
Bitmap DrawLeftStrip(double r) {
    Bitmap picture(Scaled(172, r), Scaled(600, r));
    Fill(picture, kMaroon);
    Paint(
        picture,
        RoundedRect(picture.width, picture.height, 148 * r, 8 * r, 200 * r, 592 * r, 14 * r, 1 | 4),
        kWhite);
    return picture;
}

// The right strip: the mirror image of the left one.
Bitmap DrawRightStrip(const Bitmap& left, double r) {
    Bitmap picture(Scaled(40, r), left.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* from = left.Pixel(left.width - 1 - x, y);
            std::copy(from, from + 3, picture.Pixel(x, y));
        }
    return picture;
}

// The index banner: the product name in outlined salmon-red capitals.
Bitmap DrawBanner(const Face& boldSans, double r) {
    Bitmap picture(Scaled(463, r), Scaled(71, r));
    DrawOutlinedText(picture, boldSans, "TRACINOR", 70.0 * r, 5.0 * r, 2.8 * r, Rgb{232, 106, 90},
                     Rgb{253, 232, 227});
    return picture;
}

// One ECG complex on its baseline, `scale` times the size of the diagram's, moved by (dx, dy):
// the P wave, Q, R, S and the T wave. Also gives the points where the waves start and end.
struct Complex {
    std::vector<Point> trace;
    Point p, q, r, s, t;                         // the peaks
    double pStart, pEnd, qrsStart, qrsEnd, tEnd; // x of the wave limits
    double baseline;
};

Complex EcgComplex(double scale, double dx, double dy) {
    Complex c;
    const double base = 190;
    auto at = [&](double x, double y) { return Point{dx + x * scale, dy + y * scale}; };
    c.trace.push_back(at(6, base));
    c.trace.push_back(at(40, base));
    // P wave: a half sine.
    for (int i = 0; i <= 16; ++i) {
        const double x = 40 + 36.0 * i / 16;
        c.trace.push_back(at(x, base - 16 * std::sin(M_PI * i / 16)));
    }
    c.trace.push_back(at(96, base));
    c.trace.push_back(at(104, base + 12)); // Q
    c.trace.push_back(at(118, 40));        // R
    c.trace.push_back(at(132, base + 30)); // S
    c.trace.push_back(at(140, base));
    c.trace.push_back(at(176, base - 4));
    // T wave: a wider, slanted half sine.
    for (int i = 0; i <= 24; ++i) {
        const double x = 176 + 64.0 * i / 24;
        c.trace.push_back(at(x, base - 4 + 4.0 * i / 24 - 30 * std::sin(M_PI * i / 24)));
    }
    c.trace.push_back(at(297, base));
    c.p = at(58, base - 16);
    c.q = at(104, base + 12);
    c.r = at(118, 40);
    c.s = at(132, base + 30);
    c.t = at(208, base - 32);
    c.pStart = dx + 40 * scale;
    c.pEnd = dx + 76 * scale;
    c.qrsStart = dx + 96 * scale;
    c.qrsEnd = dx + 140 * scale;
    c.tEnd = dx + 240 * scale;
    c.baseline = dy + base * scale;
    return c;
}

// A bracket under or over the trace: a horizontal line with end ticks and its label centred
// beside it; x0, x1 and y at the ratio `r`, tick and labelBaseline at 1.
void DrawBracket(Bitmap& picture, const Face& face, double r, double x0, double x1, double y,
                 double tick, Rgb colour, const std::string& label, double labelBaseline) {
    Coverage layer(picture.width, picture.height);
    y *= r;
    tick *= r;
    AddPolyline(layer, {{x0, y - tick}, {x0, y}, {x1, y}, {x1, y - tick}}, 1.6 * r);
    Paint(picture, layer, colour);
    const double width = TextWidth(face, label, 11 * r);
    const double left = std::clamp((x0 + x1) / 2 - width / 2, 1.0 * r, picture.width - width - r);
    DrawText(picture, face, label, 11 * r, left, labelBaseline * r, colour);
}

// The index page's diagram: one ECG complex with its waves lettered and the segments and
// intervals marked by coloured brackets.
Bitmap DrawEcgDiagram(const Face& sans, const Face& boldSans, double r) {
    Bitmap picture(Scaled(303, r), Scaled(300, r));
    const Complex c = EcgComplex(r, 0, 0);

    Coverage baseline(picture.width, picture.height);
    AddPolyline(baseline, {{4 * r, c.baseline}, {299 * r, c.baseline}}, 1.0 * r);
    Paint(picture, baseline, Rgb{200, 200, 200});

    Coverage trace(picture.width, picture.height);
    AddPolyline(trace, c.trace, 2.4 * r);
    Paint(picture, trace, Rgb{0, 0, 0});

    const Rgb letters{128, 0, 0};
    DrawText(picture, boldSans, "P", 14 * r, c.p.x - 5 * r, c.p.y - 6 * r, letters);
    DrawText(picture, boldSans, "Q", 14 * r, c.q.x - 16 * r, c.q.y + 8 * r, letters);
    DrawText(picture, boldSans, "R", 14 * r, c.r.x + 6 * r, c.r.y + 6 * r, letters);
    DrawText(picture, boldSans, "S", 14 * r, c.s.x + 5 * r, c.s.y + 8 * r, letters);
    DrawText(picture, boldSans, "T", 14 * r, c.t.x - 5 * r, c.t.y - 6 * r, letters);

    // Above the trace: the QRS complex.
    const Rgb red{200, 30, 30}, blue{30, 80, 190}, green{20, 130, 60}, violet{120, 50, 160},
        orange{210, 110, 0};
    Coverage top(picture.width, picture.height);
    AddPolyline(
        top, {{c.qrsStart, 32 * r}, {c.qrsStart, 26 * r}, {c.qrsEnd, 26 * r}, {c.qrsEnd, 32 * r}},
        1.6 * r);
    Paint(picture, top, red);
    DrawText(picture, sans, "complexe QRS", 11 * r,
             (c.qrsStart + c.qrsEnd) / 2 - TextWidth(sans, "complexe QRS", 11 * r) / 2, 20 * r,
             red);

    // Below the trace: the segments, then the intervals.
    DrawBracket(picture, sans, r, c.pEnd, c.qrsStart, 230, 6, blue, "segment PQ", 244);
    DrawBracket(picture, sans, r, c.qrsEnd, 176 * r, 230, 6, green, "segment ST", 244);
    DrawBracket(picture, sans, r, c.pStart, c.qrsStart, 256, 6, violet, "intervalle PR", 270);
    DrawBracket(picture, sans, r, c.qrsStart, c.tEnd, 280, 6, orange, "intervalle QT", 294);
    return picture;
}

// The about page's watermark: one ECG complex in pale grey.
Bitmap DrawAboutWatermark(double r) {
    Bitmap picture(Scaled(561, r), Scaled(352, r));
    const Complex c = EcgComplex(1.75 * r, 16 * r, -110 * r);
    Coverage trace(picture.width, picture.height);
    AddPolyline(trace, c.trace, 5.0 * r);
    Paint(picture, trace, Rgb{226, 226, 226});
    return picture;
}

// The trace of the program's icon, on its 32-pixel grid.
const std::vector<Point> kIconTrace = {{3, 19},  {8, 19},  {10, 16}, {12, 19}, {14, 19},
                                       {15, 21}, {17, 6},  {19, 25}, {21, 19}, {24, 19},
                                       {26, 15}, {28, 19}, {29, 19}};

// The program's icon: a white ECG trace on a maroon rounded square.
Bitmap DrawIcon() {
    Bitmap picture(32, 32);
    Paint(picture, RoundedRect(32, 32, 0, 0, 32, 32, 6, 15), kMaroon);
    Coverage trace(32, 32);
    AddPolyline(trace, kIconTrace, 2.0);
    Paint(picture, trace, kWhite);
    return picture;
}

// The icon at `size` pixels for the desktop's menus: the same drawing scaled, the corners
// outside the rounded square transparent. Returns the colours and, apart, their opacity.
std::pair<Bitmap, Coverage> DrawDesktopIcon(int size) {
    const double scale = size / 32.0;
    Bitmap picture(size, size);
    Fill(picture, kMaroon);
    std::vector<Point> points;
    for (const Point& point : kIconTrace)
        points.push_back({point.x * scale, point.y * scale});
    Coverage trace(size, size);
    AddPolyline(trace, points, 2.0 * scale);
    Paint(picture, trace, kWhite);
    return {picture, RoundedRect(size, size, 0, 0, size, size, 6 * scale, 15)};
}

uint32_t BigEndian(uint32_t value) {
    return ((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) |
           (value >> 24);
}

// A PNG file of the bitmap: 8-bit RGB, or RGB and alpha when `opacity` is given, no interlace,
// filter 0 on every row, zlib at level 9.
std::vector<uint8_t> EncodePng(const Bitmap& picture, const Coverage* opacity = nullptr) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < picture.height; ++y) {
        raw.push_back(0);
        const uint8_t* row = picture.Pixel(0, y);
        if (!opacity) {
            raw.insert(raw.end(), row, row + static_cast<size_t>(picture.width) * 3);
            continue;
        }
        for (int x = 0; x < picture.width; ++x) {
            raw.insert(raw.end(), row + x * 3, row + x * 3 + 3);
            const float a = opacity->At(x, y);
            raw.push_back(static_cast<uint8_t>(std::lround(a * 255)));
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) !=
        Z_OK)
        throw tracinor::PictureError("Cannot compress the PNG picture data");
    packed.resize(packedSize);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&png](const char* type, const std::vector<uint8_t>& data) {
        const uint32_t length = BigEndian(static_cast<uint32_t>(data.size()));
        const auto* l = reinterpret_cast<const uint8_t*>(&length);
        png.insert(png.end(), l, l + 4);
        const size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        const uint32_t crc = BigEndian(static_cast<uint32_t>(
            crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
        const auto* c = reinterpret_cast<const uint8_t*>(&crc);
        png.insert(png.end(), c, c + 4);
    };
    std::vector<uint8_t> header(13, 0);
    const uint32_t w = BigEndian(static_cast<uint32_t>(picture.width));
    const uint32_t h = BigEndian(static_cast<uint32_t>(picture.height));
    std::copy_n(reinterpret_cast<const uint8_t*>(&w), 4, header.begin());
    std::copy_n(reinterpret_cast<const uint8_t*>(&h), 4, header.begin() + 4);
    header[8] = 8;               // bit depth
    header[9] = opacity ? 6 : 2; // RGB and alpha, or RGB
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return png;
}

void WriteBytes(const std::string& folder, const std::string& name, const Bitmap& picture,
                const std::vector<uint8_t>& bytes) {
    tracinor::OutputFile out(folder + "/" + name);
    out.Write(bytes.data(), bytes.size());
    out.Commit();
    std::printf("%s/%s: %d x %d, %zu bytes\n", folder.c_str(), name.c_str(), picture.width,
                picture.height, bytes.size());
}

void WritePng(const std::string& folder, const std::string& name, const Bitmap& picture) {
    WriteBytes(folder, name, picture, EncodePng(picture));
}

void WriteJpeg(const std::string& folder, const std::string& name, const Bitmap& picture) {
    WriteBytes(folder, name, picture, tracinor::EncodeJpeg(picture, 90));
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--icon") {
        const int size = std::atoi(argv[2]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "draw_pictures: an icon size is 16 to 1024 pixels\n");
            return 2;
        }
        try {
            const auto [picture, opacity] = DrawDesktopIcon(size);
            const std::vector<uint8_t> bytes = EncodePng(picture, &opacity);
            tracinor::OutputFile out(argv[3]);
            out.Write(bytes.data(), bytes.size());
            out.Commit();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "draw_pictures: %s\n", error.what());
            return 1;
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "Usage: draw_pictures OUTPUT_FOLDER\n"
                             "       draw_pictures --icon SIZE FILE\n");
        return 2;
    }
    const std::string folder = argv[1];
    try {
        const Face boldSans(BoldSansFile());
        const Face sans(RegularSansFile());
        WriteJpeg(folder, "RpImage4.jpg", DrawRpImage4(boldSans));
        const Bitmap leftStrip = DrawLeftStrip(1);
        WriteJpeg(folder, "StripLeft.jpg", leftStrip);
        WriteJpeg(folder, "StripRight.jpg", DrawRightStrip(leftStrip, 1));
        WritePng(folder, "Banner.png", DrawBanner(boldSans, 1));
        WriteJpeg(folder, "EcgDiagram.jpg", DrawEcgDiagram(sans, boldSans, 1));
        WriteJpeg(folder, "AboutWatermark.jpg", DrawAboutWatermark(1));
        WritePng(folder, "Tracinor.png", DrawIcon());
        // The window's pictures for screens of more device pixels, all in PNG.
        for (const char* ratio : {"1.5", "2", "3"}) {
            const double r = std::strtod(ratio, nullptr);
            const std::string suffix = std::string("@") + ratio + "x.png";
            const Bitmap left = DrawLeftStrip(r);
            WritePng(folder, "StripLeft" + suffix, left);
            WritePng(folder, "StripRight" + suffix, DrawRightStrip(left, r));
            WritePng(folder, "Banner" + suffix, DrawBanner(boldSans, r));
            WritePng(folder, "EcgDiagram" + suffix, DrawEcgDiagram(sans, boldSans, r));
            WritePng(folder, "AboutWatermark" + suffix, DrawAboutWatermark(r));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "draw_pictures: %s\n", error.what());
        return 1;
    }
    return 0;
}
