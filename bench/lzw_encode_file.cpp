// SPDX-License-Identifier: GPL-3.0-or-later
// lzw_encode_file IN OUT: writes the LZW code stream of IN (as the PDF and XML pictures carry
// it) to OUT. A whole process, to be timed beside `compress -b 12 -c IN > OUT`: it reads IN as
// a stream, 256 KiB at a time, and writes the codes as they come, in blocks of 256 KiB, so that
// its memory is the same whatever the size of IN.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "export/codecs/Encoders.h"

namespace {

[[noreturn]] void Fail(const char* path) {
    throw std::runtime_error(std::string(path) + ": " + std::strerror(errno));
}

class Output {
public:
    explicit Output(const char* path) : path_(path) {
        fd_ = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd_ < 0) Fail(path);
        buffer_.reserve(kBlock);
    }
    ~Output() {
        if (fd_ >= 0) close(fd_);
    }
    void Write(const uint8_t* bytes, size_t size) {
        buffer_.insert(buffer_.end(), bytes, bytes + size);
        if (buffer_.size() >= kBlock) Flush();
    }
    void Close() {
        Flush();
        const int fd = fd_;
        fd_ = -1;
        if (close(fd) != 0) Fail(path_);
    }

private:
    static constexpr size_t kBlock = 256 * 1024;
    void Flush() {
        for (size_t done = 0; done < buffer_.size();) {
            const ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) Fail(path_);
            done += static_cast<size_t>(n);
        }
        buffer_.clear();
    }

    const char* path_;
    int fd_ = -1;
    tracinor::ByteStream buffer_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lzw_encode_file IN OUT\n");
        return 2;
    }
    try {
        const int fd = open(argv[1], O_RDONLY);
        if (fd < 0) Fail(argv[1]);
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        Output output(argv[2]);
        tracinor::LzwEncoder encoder(
            [&output](const uint8_t* block, size_t n) { output.Write(block, n); });
        static uint8_t input[256 * 1024];
        for (;;) {
            const ssize_t n = read(fd, input, sizeof input);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) Fail(argv[1]);
            if (n == 0) break;
            encoder.Encode(input, static_cast<size_t>(n));
        }
        encoder.Finish();
        close(fd);
        output.Close();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
