// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures: RGB bitmaps, JPEG through libjpeg, and the two ways a picture is drawn on a bitmap.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tracinor {

// 24-bit RGB, rows top to bottom, 3 bytes a pixel, no padding.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    Bitmap() = default;
    Bitmap(int w, int h, uint8_t r = 255, uint8_t g = 255, uint8_t b = 255);
    uint8_t* Pixel(int x, int y) { return rgb.data() + Offset(x, y); }
    const uint8_t* Pixel(int x, int y) const { return rgb.data() + Offset(x, y); }

private:
    size_t Offset(int x, int y) const {
        return (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    }
};

// Decode a JPEG (any colour space libjpeg reads; the result is always RGB).
// Raises PictureError with a clear text when the data is not a readable JPEG.
Bitmap DecodeJpeg(const std::vector<uint8_t>& data);

// Encode a baseline colour JPEG at the given quality (the system uses 90).
std::vector<uint8_t> EncodeJpeg(const Bitmap& bitmap, int quality = 90);

// Draw `src` at its natural size with its top-left corner at (x, y), cropped to `dst`.
void DrawNatural(Bitmap& dst, const Bitmap& src, int x, int y);

// Draw `src` stretched onto the whole of `dst` (nearest pixel).
void DrawStretched(Bitmap& dst, const Bitmap& src);

// A picture as a control holds it: its encoded bytes (JPEG) and, decoded on first use, its pixels.
class Picture {
public:
    Picture() = default;
    static Picture FromJpeg(std::vector<uint8_t> data);
    static Picture FromJpegFile(const std::string& path); // raises FileError / PictureError

    bool Empty() const { return data_.empty(); }
    int Width() const;
    int Height() const;
    const std::vector<uint8_t>& Data() const { return data_; }
    const Bitmap& Pixels() const; // decoded once

    // A form of the picture that an output makes of it (drawn at some size and encoded), named
    // by the caller: `form` says everything the bytes depend on. `make` runs at the first
    // request of a form; the bytes are kept with the picture and its copies, so that each form
    // is made once for as long as the picture lives. An empty picture keeps nothing. Different
    // forms are made at once on different threads; a form asked for again while it is being
    // made is waited for.
    using Form = std::shared_ptr<const std::vector<uint8_t>>;
    Form FormOf(const std::string& form, const std::function<std::vector<uint8_t>()>& make) const;

private:
    struct FormSlot;
    std::vector<uint8_t> data_;
    std::shared_ptr<Bitmap> pixels_;
    std::shared_ptr<std::map<std::string, std::shared_ptr<FormSlot>>> forms_;
};

} // namespace tracinor
