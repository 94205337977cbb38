// draw_pictures: draws the pictures shipped with the program and writes them as JPEG files.
//
//   draw_pictures OUTPUT_FOLDER
//
// One function per picture; each returns its bitmap, and main writes every picture into the
// folder. The output is committed to resources/ and compiled into the program, so this runs
// only when a picture changes. The drawing depends on the installed bold sans face (found
// through the font layer) and on FreeType; the same machine gives the same bytes.
#include "platform/Errors.h"
#include "platform/Fonts.h"
#include "platform/OutputFile.h"
#include "platform/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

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
    Coverage(int w, int h) : width(w), height(h), values(static_cast<size_t>(w) * h, 0.0f) {}

    // Adds an 8-bit FreeType bitmap whose top-left pixel lands on (left, top).
    void Add(const FT_Bitmap& bitmap, int left, int top) {
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int y = top + static_cast<int>(row);
            if (y < 0 || y >= height) continue;
            const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = left + static_cast<int>(col);
                if (x < 0 || x >= width) continue;
                float& value = values[static_cast<size_t>(y) * width + x];
                value = std::min(1.0f, value + src[col] / 255.0f);
            }
        }
    }
};

void Paint(Bitmap& picture, const Coverage& layer, Rgb colour) {
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const float a = layer.values[static_cast<size_t>(y) * layer.width + x];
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
    const double originX = picture.width / 2.0 - (ink.xMin + ink.xMax) / 128.0;
    const double baseline = picture.height / 2.0 + (ink.yMin + ink.yMax) / 128.0;

    FT_Stroker stroker = nullptr;
    FT_Stroker_New(face.Library(), &stroker);
    FT_Stroker_Set(stroker, static_cast<FT_Fixed>(std::lround(stroke / 2 * 64)),
                   FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);

    Coverage interior(picture.width, picture.height);
    Coverage edge(picture.width, picture.height);
    for (const Placed& placed : glyphs) {
        FT_Load_Glyph(ft, placed.index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
        const double x = originX + placed.x / 64.0;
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

void WriteJpeg(const std::string& folder, const std::string& name, const Bitmap& picture) {
    const std::vector<uint8_t> bytes = tracinor::EncodeJpeg(picture, 90);
    tracinor::OutputFile out(folder + "/" + name);
    out.Write(bytes.data(), bytes.size());
    out.Commit();
    std::printf("%s/%s: %d x %d, %zu bytes\n", folder.c_str(), name.c_str(), picture.width,
                picture.height, bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: draw_pictures OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    try {
        const Face boldSans(BoldSansFile());
        WriteJpeg(folder, "RpImage4.jpg", DrawRpImage4(boldSans));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "draw_pictures: %s\n", error.what());
        return 1;
    }
    return 0;
}
