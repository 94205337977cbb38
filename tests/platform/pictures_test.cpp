// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Errors.h"
#include "platform/Pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "tests/support/TestFiles.h"

namespace tracinor {
namespace {

// Checks JPEG encoding and decoding, pictures that share one decoded bitmap and their prepared
// forms, and the drawing of one bitmap onto another. Gradient supplies smooth colour input for the
// encoder, while FlatJpeg goes straight to libjpeg to give the decoder colour spaces that
// EncodeJpeg is not asked for here. ReadFrameHeader looks at the bytes themselves, so the kind of
// JPEG is judged without the decoder under test. For drawing, FromRows and ToRows turn bitmaps
// into letters and back, so that expected results can be read as text.
Bitmap Gradient(int width, int height) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = bitmap.Pixel(x, y);
            // Red grows from left to right and green from top to bottom: at width 37, x = 18 gives
            // 18 * 255 / 36 = 127. The divisor means that width and height must be at least 2.
            p[0] = static_cast<uint8_t>(x * 255 / (width - 1));
            p[1] = static_cast<uint8_t>(y * 255 / (height - 1));
            p[2] = 128;
        }
    return bitmap;
}

// What the frame header of a JPEG says: the start-of-frame markers met and the component count.
struct FrameHeader {
    bool baseline = false;    // SOF0
    bool progressive = false; // SOF2
    int components = 0;
    int width = 0;
    int height = 0;
};

// Steps from segment to segment by their stored lengths, without decoding anything. Fields stay at
// false or 0 when no frame header is met, as with data that is cut short or does not have a marker
// where one is due.
FrameHeader ReadFrameHeader(const std::vector<uint8_t>& jpeg) {
    FrameHeader header;
    size_t i = 2; // after SOI
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
        const uint8_t marker = jpeg[i + 1];
        // Two bytes, high one first. The length counts itself but not the marker, hence the 2
        // added when stepping on: a segment of length 16 at offset 2 leads to offset 20.
        const size_t length = jpeg[i + 2] << 8 | jpeg[i + 3];
        if (marker == 0xC0 || marker == 0xC2) {
            (marker == 0xC0 ? header.baseline : header.progressive) = true;
            // The byte at i + 4 holds the sample precision and is passed over; height comes before
            // width. A height stored as 00 15 in hexadecimal reads as 21.
            header.height = jpeg[i + 5] << 8 | jpeg[i + 6];
            header.width = jpeg[i + 7] << 8 | jpeg[i + 8];
            header.components = jpeg[i + 9];
        }
        if (marker == 0xDA) break; // start of scan: no frame header follows
        i += 2 + length;
    }
    return header;
}

// A JPEG of one flat colour in any input colour space, written straight through libjpeg.
std::vector<uint8_t> FlatJpeg(int width, int height, J_COLOR_SPACE space,
                              const std::vector<uint8_t>& pixel) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // through it. libjpeg's standard one ends the process on an error.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // A null buffer and a size of 0 make jpeg_mem_dest allocate the memory itself and enlarge it
    // as needed; the caller then owns it.
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &bytes, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = static_cast<int>(pixel.size());
    info.in_color_space = space;
    // The defaults depend on in_color_space, so the colour space and the component count have to
    // be set before this call.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row;
    for (int x = 0; x < width; ++x)
        row.insert(row.end(), pixel.begin(), pixel.end());
    // jpeg_write_scanlines advances next_scanline, which ends the loop. The picture being one flat
    // colour, the same row serves for all lines.
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows = row.data();
        jpeg_write_scanlines(&info, &rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The pointer and the size are final once jpeg_finish_compress has run. jpeg_destroy_compress
    // does not release this buffer, so it is copied and then freed by hand.
    std::vector<uint8_t> result(bytes, bytes + size);
    std::free(bytes);
    return result;
}

TEST(Jpeg, EncodesBaselineColourThatDecodesClose) {
    const Bitmap original = Gradient(37, 21); // not a multiple of the 8 x 8 blocks
    const std::vector<uint8_t> jpeg = EncodeJpeg(original);
    EXPECT_EQ(jpeg, EncodeJpeg(original)) << "the same bitmap gives the same bytes";

    const FrameHeader header = ReadFrameHeader(jpeg);
    EXPECT_TRUE(header.baseline);
    EXPECT_FALSE(header.progressive);
    EXPECT_EQ(header.components, 3);

    const Bitmap decoded = DecodeJpeg(jpeg);
    // These checks stop the test on failure, because the loop below uses one index for both pixel
    // arrays.
    ASSERT_EQ(decoded.width, 37);
    ASSERT_EQ(decoded.height, 21);
    ASSERT_EQ(decoded.rgb.size(), original.rgb.size());
    int worst = 0;
    for (size_t i = 0; i < original.rgb.size(); ++i)
        worst = std::max(worst, std::abs(decoded.rgb[i] - original.rgb[i]));
    // JPEG loses detail, so equality cannot be asked for; the largest difference in a single
    // channel may be 12 of 255.
    EXPECT_LE(worst, 12);
}

TEST(Jpeg, LowerQualityGivesFewerBytes) {
    const Bitmap original = Gradient(64, 64);
    EXPECT_LT(EncodeJpeg(original, 30).size(), EncodeJpeg(original, 90).size());
}

TEST(Jpeg, GrayscaleAndCmykDecodeToRgb) {
    struct Case {
        J_COLOR_SPACE space;
        std::vector<uint8_t> pixel;
        std::vector<uint8_t> rgb;
    };
    // In the second case the stored 0 is full magenta ink, so green falls to 0 and the other
    // channels stay at 255. In the third the black value 127 darkens all three channels alike: 255
    // * 127 / 255 = 127.
    const std::vector<Case> cases = {
        {JCS_GRAYSCALE, {200}, {200, 200, 200}},
        // libjpeg marks CMYK with Adobe's marker: stored values are inverted (255 = no ink).
        {JCS_CMYK, {255, 0, 255, 255}, {255, 0, 255}},
        {JCS_CMYK, {255, 255, 255, 127}, {127, 127, 127}},
    };
    for (const Case& c : cases) {
        const Bitmap decoded = DecodeJpeg(FlatJpeg(9, 5, c.space, c.pixel));
        // 9 x 5 pixels of 3 channels give 135 values, whatever the number of components in the
        // source.
        ASSERT_EQ(decoded.rgb.size(), 9u * 5 * 3);
        for (size_t i = 0; i < decoded.rgb.size(); ++i)
            EXPECT_NEAR(decoded.rgb[i], c.rgb[i % 3], 3) << "space " << c.space << " at " << i;
    }
}

TEST(Jpeg, UnreadableDataRaisesPictureError) {
    std::vector<uint8_t> truncated = EncodeJpeg(Gradient(16, 16));
    // Twenty bytes keep the true opening of a JPEG but have no room for its tables and image data.
    truncated.resize(20);
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        {'G', 'I', 'F', '8', '9', 'a', 0, 0},
        {0xFF, 0xD8, 0xFF, 0xE0, 0x00},
        truncated,
    };
    for (const auto& data : cases) {
        try {
            DecodeJpeg(data);
            ADD_FAILURE() << "decoded " << data.size() << " bytes of garbage";
        } catch (const PictureError& error) {
            // Only the fixed start of the message is compared; the detail after it may differ from
            // case to case.
            EXPECT_EQ(std::string(error.what()).rfind("Not a readable JPEG picture: ", 0), 0u)
                << error.what();
        }
    }
    // The whole expression is covered, so the test holds whether the error comes from FromJpeg or
    // from the first request for the width.
    EXPECT_THROW(Picture::FromJpeg({1, 2, 3}).Width(), PictureError);
}

TEST(Picture, ShippedLogoIsABaselineColourBanner) {
    const std::string path = TRACINOR_SOURCE_DIR "/resources/RpImage4.jpg";
    const Picture logo = Picture::FromJpegFile(path);
    EXPECT_EQ(logo.Width(), 433);
    EXPECT_EQ(logo.Height(), 66);

    const FrameHeader header = ReadFrameHeader(test_support::ReadBytes(path));
    EXPECT_TRUE(header.baseline);
    EXPECT_FALSE(header.progressive);
    EXPECT_EQ(header.components, 3);

    // White margins around salmon-red letters.
    const Bitmap& pixels = logo.Pixels();
    ASSERT_EQ(pixels.width, 433);
    // The four corners and a point near the middle of the top edge. Green tells the margin from
    // the letters: it is at least 245 here, and below 135 in the salmon counted next.
    for (auto [x, y] : {std::pair{0, 0}, {432, 0}, {0, 65}, {432, 65}, {216, 1}})
        EXPECT_GE(pixels.Pixel(x, y)[1], 245) << x << "," << y;
    int salmon = 0;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            const uint8_t* p = pixels.Pixel(x, y);
            // The condition counts as 0 or 1, so this adds one for each pixel inside the colour
            // range.
            salmon += p[0] > 200 && p[1] > 80 && p[1] < 135 && p[2] > 65 && p[2] < 120;
        }
    // The banner has 433 * 66 = 28578 pixels, so 500 is under two in a hundred: enough to show
    // that the letters are there without fixing their exact shape.
    EXPECT_GT(salmon, 500);
}

TEST(Picture, CopiesShareOneDecode) {
    const Picture picture = Picture::FromJpeg(EncodeJpeg(Gradient(10, 6)));
    const Picture copy = picture;
    EXPECT_EQ(copy.Width(), 10);
    EXPECT_EQ(copy.Height(), 6);
    // The addresses are compared, not the contents: both must refer to the same bitmap, where two
    // separate decodes would give equal ones.
    EXPECT_EQ(&picture.Pixels(), &copy.Pixels());
    EXPECT_EQ(picture.Pixels().width, 10);

    const Picture empty;
    EXPECT_TRUE(empty.Empty());
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(empty.Pixels().width, 0);
}

// Each form is made at its first request and then kept for the picture and all its copies;
// another form is made on its own; an empty picture keeps nothing; a form whose making failed
// is made again at the next request.
TEST(Picture, FormsAreMadeOncePerPictureAndForm) {
    const Picture picture = Picture::FromJpeg(EncodeJpeg(Gradient(10, 6)));
    const Picture copy = picture;
    int made = 0;
    auto make = [&](uint8_t byte) {
        // `byte` is captured by value because the parameter is gone once `make` returns; `made` is
        // shared by reference so that all the makers add to one count.
        return [&made, byte] {
            ++made;
            return std::vector<uint8_t>(3, byte);
        };
    };
    const Picture::Form first = picture.FormOf("A 10x6", make(1));
    EXPECT_EQ(*first, std::vector<uint8_t>(3, 1));
    // The maker with 2 must not run: the copy gives back the form already made through the
    // original.
    EXPECT_EQ(copy.FormOf("A 10x6", make(2)), first);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(*copy.FormOf("B 10x6", make(3)), std::vector<uint8_t>(3, 3));
    EXPECT_EQ(made, 2);
    EXPECT_EQ(*Picture::FromJpeg(EncodeJpeg(Gradient(10, 6))).FormOf("A 10x6", make(4)),
              std::vector<uint8_t>(3, 4))
        << "another picture with the same bytes keeps its own forms";

    const Picture empty;
    empty.FormOf("A 10x6", make(5));
    EXPECT_EQ(*empty.FormOf("A 10x6", make(6)), std::vector<uint8_t>(3, 6));
    // The five are one each for "A" and "B", one for the separate picture, and two for the empty
    // picture, which had to make its form at both requests.
    EXPECT_EQ(made, 5);

    EXPECT_THROW(picture.FormOf("C", [&]() -> std::vector<uint8_t> { throw PictureError("no"); }),
                 PictureError);
    EXPECT_EQ(*picture.FormOf("C", make(7)), std::vector<uint8_t>(3, 7));
}

// Another form of the picture is made while one is being made (the saves of a run make theirs at
// once): the form being made here waits for the other to be made on another thread, which would
// wait for ever if one form held up all. A form asked for while it is made is made once.
TEST(Picture, OtherFormsAreMadeWhileOneIsBeingMade) {
    const Picture picture = Picture::FromJpeg(EncodeJpeg(Gradient(10, 6)));
    // Atomic because the makers run on several threads.
    std::atomic<int> made{0};
    std::future<Picture::Form> other;
    const Picture::Form first = picture.FormOf("A", [&] {
        ++made;
        // launch::async forces a thread of its own; a deferred task would not start during the
        // wait below. The future lives outside this maker so that its result can be read after the
        // first form is done.
        other = std::async(std::launch::async, [&] {
            return picture.FormOf("B", [&] {
                ++made;
                return std::vector<uint8_t>(1, 2);
            });
        });
        // The time limit turns a deadlock into a failure: after a minute the first form is
        // finished anyway, which lets the other go on and the test end.
        EXPECT_EQ(other.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        return std::vector<uint8_t>(1, 1);
    });
    EXPECT_EQ(*first, std::vector<uint8_t>(1, 1));
    EXPECT_EQ(*other.get(), std::vector<uint8_t>(1, 2));

    std::vector<std::future<Picture::Form>> same;
    for (int i = 0; i < 4; ++i)
        same.push_back(std::async(std::launch::async, [&] {
            return picture.FormOf("C", [&] {
                ++made;
                return std::vector<uint8_t>(1, 3);
            });
        }));
    for (auto& form : same)
        EXPECT_EQ(*form.get(), std::vector<uint8_t>(1, 3));
    // One making each for "A" and "B", and a single one for "C" although four threads asked for
    // it.
    EXPECT_EQ(made, 3);
}

TEST(Picture, MissingFileRaisesFileError) {
    // A file that is not there raises FileError, unlike unreadable contents, which raise
    // PictureError.
    EXPECT_THROW(Picture::FromJpegFile("/nonexistent/folder/picture.jpg"), FileError);
}

// Bitmaps as rows of letters: each letter is one pixel of grey level equal to its code.
Bitmap FromRows(const std::vector<std::string>& rows) {
    // The first row sets the width, so there must be at least one row and the others must be as
    // long as the first.
    Bitmap bitmap(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            std::fill_n(bitmap.Pixel(x, y), 3, static_cast<uint8_t>(rows[y][x]));
    return bitmap;
}

// Undoes FromRows by reading the first channel, which is enough because the three channels of a
// grey pixel are equal.
std::vector<std::string> ToRows(const Bitmap& bitmap) {
    std::vector<std::string> rows(bitmap.height);
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            rows[y] += static_cast<char>(bitmap.Pixel(x, y)[0]);
    return rows;
}

TEST(Drawing, NaturalSizeIsCroppedToTheTarget) {
    struct Case {
        int x, y;
        std::vector<std::string> expected;
    };
    // Positions may be negative or beyond the edge. At -1,-1 only "d" remains, landing at 0,0; at
    // 3,2 only "a" fits; at 4,0 and 0,-2 nothing does.
    const std::vector<Case> cases = {
        {0, 0, {"ab..", "cd..", "...."}},  {1, 1, {"....", ".ab.", ".cd."}},
        {3, 2, {"....", "....", "...a"}},  {-1, -1, {"d...", "....", "...."}},
        {-1, 2, {"....", "....", "b..."}}, {4, 0, {"....", "....", "...."}},
        {0, -2, {"....", "....", "...."}},
    };
    const Bitmap src = FromRows({"ab", "cd"});
    for (const Case& c : cases) {
        // A new background of dots for each case shows which pixels the drawing left alone.
        Bitmap dst = FromRows({"....", "....", "...."});
        DrawNatural(dst, src, c.x, c.y);
        EXPECT_EQ(ToRows(dst), c.expected) << "at " << c.x << "," << c.y;
    }
}

TEST(Drawing, StretchedTakesTheNearestPixel) {
    struct Case {
        std::vector<std::string> src;
        int width, height;
        std::vector<std::string> expected;
    };
    // The rows fit sampling at pixel centres, source x = (2 * x + 1) * source width / (2 * target
    // width), rounded down. From 2 to 3 columns this gives 0, 1, 1, so "abb"; from 3 to 2 it gives
    // 0 and 2, so "ac".
    const std::vector<Case> cases = {
        {{"ab", "cd"}, 4, 4, {"aabb", "aabb", "ccdd", "ccdd"}},
        {{"ab", "cd"}, 3, 2, {"abb", "cdd"}},
        {{"abc", "def", "ghi"}, 1, 1, {"e"}},
        {{"abc"}, 2, 1, {"ac"}},
        {{"a"}, 2, 3, {"aa", "aa", "aa"}},
    };
    for (const Case& c : cases) {
        Bitmap dst(c.width, c.height, 0, 0, 0);
        DrawStretched(dst, FromRows(c.src));
        EXPECT_EQ(ToRows(dst), c.expected) << c.width << " x " << c.height;
    }
    Bitmap nothing;
    DrawStretched(nothing, FromRows({"ab"})); // an empty target takes nothing
    EXPECT_TRUE(nothing.rgb.empty());
}

} // namespace
} // namespace tracinor
