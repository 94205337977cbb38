// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Pictures.h"

#include "platform/Errors.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace tracinor {

Bitmap::Bitmap(int w, int h, uint8_t r, uint8_t g, uint8_t b)
    : width(w), height(h),
      rgb(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)) * 3) {
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = r;
        rgb[i + 1] = g;
        rgb[i + 2] = b;
    }
}

namespace {

// libjpeg reports a fatal error through error_exit, which must not return. We jump back to the
// caller's frame (no C++ object with a destructor lives between the two) and raise there.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// A fatal error of the library that is a want of memory is raised as such.
void ThrowIfOutOfMemory(const JpegErrorManager& manager) {
    if (manager.pub.msg_code == JERR_OUT_OF_MEMORY) throw std::bad_alloc();
}

void OnJpegError(j_common_ptr info) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings (a corrupt but decodable stream, for example) are not errors here.
void OnJpegMessage(j_common_ptr, int) {}

// Decodes into `out`; returns false with the library's message in `manager` on a fatal error.
// Kept free of C++ objects with destructors so that the longjmp skips none: `scratch` holds a
// CMYK row and lives in the caller.
bool DecodeInto(const std::vector<uint8_t>& data, Bitmap& out, JpegErrorManager& manager,
                bool headerOnly, std::vector<uint8_t>& scratch) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&manager.pub);
    manager.pub.error_exit = OnJpegError;
    manager.pub.emit_message = OnJpegMessage;
    manager.message[0] = '\0';
    if (setjmp(manager.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    if (headerOnly) {
        out.width = static_cast<int>(info.image_width);
        out.height = static_cast<int>(info.image_height);
        jpeg_destroy_decompress(&info);
        return true;
    }
    // Grayscale and YCbCr become RGB in the library; CMYK (and YCCK) arrives as CMYK and is
    // mixed here, with the inverted values Adobe's writers store.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    const bool inverted = info.saw_Adobe_marker;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.rgb.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3);
    scratch.resize(cmyk ? static_cast<size_t>(out.width) * 4 : 0);
    while (info.output_scanline < info.output_height) {
        uint8_t* rgb = out.rgb.data() + static_cast<size_t>(info.output_scanline) *
                                            static_cast<size_t>(out.width) * 3;
        JSAMPROW row = cmyk ? scratch.data() : rgb;
        jpeg_read_scanlines(&info, &row, 1);
        if (!cmyk) continue;
        for (int x = 0; x < out.width; ++x) {
            const uint8_t* p = scratch.data() + static_cast<size_t>(x) * 4;
            // The light each ink lets through, 255 for no ink.
            const int black = inverted ? p[3] : 255 - p[3];
            for (int c = 0; c < 3; ++c) {
                const int light = inverted ? p[c] : 255 - p[c];
                rgb[x * 3 + c] = static_cast<uint8_t>((light * black + 127) / 255);
            }
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

Bitmap DecodeChecked(const std::vector<uint8_t>& data, bool headerOnly) {
    if (data.empty()) throw PictureError("Not a readable JPEG picture: the data is empty");
    Bitmap result;
    JpegErrorManager manager;
    std::vector<uint8_t> scratch;
    if (!DecodeInto(data, result, manager, headerOnly, scratch)) {
        ThrowIfOutOfMemory(manager);
        throw PictureError(std::string("Not a readable JPEG picture: ") + manager.message);
    }
    return result;
}

// The JPEG destination: the encoded bytes in one block of malloc's, grown by doubling and owned
// by the buffer whatever happens (libjpeg's own memory destination frees the block it replaces
// without telling its caller, who would free it again after a later failure).
struct EncodeBuffer {
    jpeg_destination_mgr pub{}; // first: libjpeg's pointer to it is the buffer's
    unsigned char* bytes = nullptr;
    size_t capacity = 0;
    size_t size = 0;
    ~EncodeBuffer() { std::free(bytes); }
};

// More room once the block is full (libjpeg asks then, and at the start); a block that cannot
// grow is a fatal error of the library, and the buffer keeps the one it had.
boolean GrowDestination(j_compress_ptr info) {
    auto* buffer = reinterpret_cast<EncodeBuffer*>(info->dest);
    const size_t grown = buffer->capacity > 0 ? buffer->capacity * 2 : 4096;
    auto* bytes = static_cast<unsigned char*>(std::realloc(buffer->bytes, grown));
    if (!bytes) ERREXIT1(info, JERR_OUT_OF_MEMORY, 10);
    buffer->pub.next_output_byte = bytes + buffer->capacity;
    buffer->pub.free_in_buffer = grown - buffer->capacity;
    buffer->bytes = bytes;
    buffer->capacity = grown;
    return TRUE;
}

void StartDestination(j_compress_ptr info) {
    GrowDestination(info);
}

void EndDestination(j_compress_ptr info) {
    auto* buffer = reinterpret_cast<EncodeBuffer*>(info->dest);
    buffer->size = buffer->capacity - buffer->pub.free_in_buffer;
}

bool EncodeInto(const Bitmap& bitmap, int quality, EncodeBuffer& buffer,
                JpegErrorManager& manager) {
    jpeg_compress_struct info;
    info.err = jpeg_std_error(&manager.pub);
    manager.pub.error_exit = OnJpegError;
    manager.pub.emit_message = OnJpegMessage;
    manager.message[0] = '\0';
    if (setjmp(manager.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    buffer.pub.init_destination = StartDestination;
    buffer.pub.empty_output_buffer = GrowDestination;
    buffer.pub.term_destination = EndDestination;
    info.dest = &buffer.pub;
    info.image_width = static_cast<JDIMENSION>(bitmap.width);
    info.image_height = static_cast<JDIMENSION>(bitmap.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info); // YCbCr file, baseline Huffman tables, no optimisation
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = FALSE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg takes non-const rows but does not write through them.
        JSAMPROW row =
            const_cast<uint8_t*>(bitmap.rgb.data()) +
            static_cast<size_t>(info.next_scanline) * static_cast<size_t>(bitmap.width) * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

Bitmap DecodeJpeg(const std::vector<uint8_t>& data) {
    return DecodeChecked(data, false);
}

std::vector<uint8_t> EncodeJpeg(const Bitmap& bitmap, int quality) {
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.rgb.size() !=
            static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height) * 3)
        throw PictureError("Cannot encode an empty or malformed bitmap as JPEG");
    EncodeBuffer buffer;
    JpegErrorManager manager;
    if (!EncodeInto(bitmap, quality, buffer, manager)) {
        ThrowIfOutOfMemory(manager);
        throw PictureError(std::string("Cannot encode the JPEG picture: ") + manager.message);
    }
    return std::vector<uint8_t>(buffer.bytes, buffer.bytes + buffer.size);
}

void DrawNatural(Bitmap& dst, const Bitmap& src, int x, int y) {
    const int left = std::max(0, x);
    const int top = std::max(0, y);
    const int right = std::min(dst.width, x + src.width);
    const int bottom = std::min(dst.height, y + src.height);
    if (left >= right || top >= bottom) return;
    const size_t rowBytes = static_cast<size_t>(right - left) * 3;
    for (int row = top; row < bottom; ++row)
        std::copy_n(src.Pixel(left - x, row - y), rowBytes, dst.Pixel(left, row));
}

void DrawStretched(Bitmap& dst, const Bitmap& src) {
    if (src.width <= 0 || src.height <= 0) return;
    for (int row = 0; row < dst.height; ++row) {
        // Centre of the destination pixel, mapped into the source.
        const int sy = static_cast<int>((static_cast<int64_t>(row) * 2 + 1) * src.height /
                                        (static_cast<int64_t>(dst.height) * 2));
        for (int col = 0; col < dst.width; ++col) {
            const int sx = static_cast<int>((static_cast<int64_t>(col) * 2 + 1) * src.width /
                                            (static_cast<int64_t>(dst.width) * 2));
            std::copy_n(src.Pixel(sx, sy), 3, dst.Pixel(col, row));
        }
    }
}

namespace {
// Guards the caches every copy of a picture shares: saves on several threads draw the same
// picture at once. Recursive: a form is made from the pixels.
std::recursive_mutex gCacheMutex;
} // namespace

// The cache is one Bitmap shared by every copy of the picture: its size is filled by the first
// header read, its pixels by the first full decode (pixels present means decoded).
Picture Picture::FromJpeg(std::vector<uint8_t> data) {
    Picture picture;
    picture.data_ = std::move(data);
    picture.pixels_ = std::make_shared<Bitmap>();
    picture.forms_ = std::make_shared<std::map<std::string, std::shared_ptr<FormSlot>>>();
    return picture;
}

Picture Picture::FromJpegFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError("Cannot open file \"" + path + "\".");
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    if (in.bad()) throw FileError("Cannot read file \"" + path + "\".");
    Picture picture = FromJpeg(std::move(data));
    picture.Width(); // a file that is no JPEG fails here, not at its first drawing
    return picture;
}

int Picture::Width() const {
    if (data_.empty()) return 0;
    std::lock_guard<std::recursive_mutex> lock(gCacheMutex);
    if (pixels_->width == 0) *pixels_ = DecodeChecked(data_, true);
    return pixels_->width;
}

int Picture::Height() const {
    Width();
    std::lock_guard<std::recursive_mutex> lock(gCacheMutex);
    return data_.empty() ? 0 : pixels_->height;
}

const Bitmap& Picture::Pixels() const {
    static const Bitmap empty;
    if (data_.empty()) return empty;
    std::lock_guard<std::recursive_mutex> lock(gCacheMutex);
    if (pixels_->rgb.empty()) *pixels_ = DecodeJpeg(data_);
    return *pixels_;
}

// A form and the lock it is made under.
struct Picture::FormSlot {
    std::mutex making;
    Form form; // empty until made
};

Picture::Form Picture::FormOf(const std::string& form,
                              const std::function<std::vector<uint8_t>()>& make) const {
    if (!forms_) return std::make_shared<const std::vector<uint8_t>>(make());
    std::shared_ptr<FormSlot> slot;
    {
        std::lock_guard<std::recursive_mutex> lock(gCacheMutex);
        std::shared_ptr<FormSlot>& kept = (*forms_)[form];
        if (!kept) kept = std::make_shared<FormSlot>();
        slot = kept;
    }
    // Made under the form's own lock, so that the saves that make other forms of the picture
    // at the same time (the first PDF, XML and HTML documents of a run) need not wait.
    std::lock_guard<std::mutex> lock(slot->making);
    if (!slot->form) slot->form = std::make_shared<const std::vector<uint8_t>>(make());
    return slot->form;
}

} // namespace tracinor
