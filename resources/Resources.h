// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures compiled into the program.
#include <cstddef>
#include <span>

namespace tracinor {

// The report templates' logo: the product-name banner, 433 x 66, JPEG.
extern const unsigned char kRpImage4JpegData[];
extern const std::size_t kRpImage4JpegSize;

// The main window's pictures.
// Left strip behind the sidebar, 172 x 600, JPEG.
extern const unsigned char kStripLeftJpegData[];
extern const std::size_t kStripLeftJpegSize;
// Right strip, its mirror image, 40 x 600, JPEG.
extern const unsigned char kStripRightJpegData[];
extern const std::size_t kStripRightJpegSize;
// Index page banner, 463 x 71, PNG.
extern const unsigned char kBannerPngData[];
extern const std::size_t kBannerPngSize;
// Index page diagram of one ECG complex, 303 x 300, JPEG.
extern const unsigned char kEcgDiagramJpegData[];
extern const std::size_t kEcgDiagramJpegSize;
// About page watermark, 561 x 352, JPEG.
extern const unsigned char kAboutWatermarkJpegData[];
extern const std::size_t kAboutWatermarkJpegSize;
// The program's icon, 32 x 32, PNG.
extern const unsigned char kIconPngData[];
extern const std::size_t kIconPngSize;

// A picture file compiled into the program.
struct PictureData {
    const unsigned char* Data;
    std::size_t Size;
};

// The window's pictures drawn for a screen of `Ratio` device pixels a pixel, PNG: each side is
// the one above times the ratio, a fraction of a pixel counting as a whole one.
struct ScaledWindowPictures {
    double Ratio;
    PictureData StripLeft, StripRight, Banner, EcgDiagram, AboutWatermark;
};

// The window's pictures at the ratios 1.5, 2 and 3, in that order.
std::span<const ScaledWindowPictures> ScaledWindowPictureSets();

} // namespace tracinor
