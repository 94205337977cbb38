// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/SpoolFile.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "platform/Errors.h"
#include "platform/files/FileHelpers.h"
#include "platform/files/OutputSink.h"

namespace tracinor {
namespace {

// Collects bytes in memory and spills them to an unnamed file once 64 KiB or more are buffered.
// Write appends and counts; Flush creates the file on first use and empties the buffer. CopyTo
// flushes, then reads the file back block by block into a sink; pread leaves the write position
// alone, so writing can go on afterwards.
constexpr size_t kBlock = 64 * 1024;

// An unnamed file in `folder`, else in the system's temporary folder; -1 with errno set.
int CreateUnnamed(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // These three errors select the tmpfile fallback; another one, such as EACCES, goes back to
    // the caller in errno.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    std::FILE* file = std::tmpfile();
    if (!file) return -1;
    // The duplicate stays open after fclose has closed the stream's own descriptor.
    const int copy = ::fcntl(::fileno(file), F_DUPFD_CLOEXEC, 0);
    const int error = errno;
    std::fclose(file);
    errno = error;
    return copy;
}

} // namespace

SpoolFile::SpoolFile(std::string path) : path_(std::move(path)) {}

SpoolFile::~SpoolFile() {
    if (fd_ >= 0) ::close(fd_);
}

void SpoolFile::Fail(int error) {
    buffer_.clear();
    throw FileError(FileFault::Write, path_, error);
}

void SpoolFile::Write(std::string_view bytes) {
    buffer_.append(bytes);
    size_ += bytes.size();
    if (buffer_.size() >= kBlock) Flush();
}

void SpoolFile::Flush() {
    if (buffer_.empty()) return;
    if (fd_ < 0) {
        std::string target; // the file the path names once its links are followed
        if (const int error = file_helpers::FollowLinks(path_, target)) Fail(error);
        fd_ = CreateUnnamed(file_helpers::FolderOf(target));
        if (fd_ < 0) Fail(errno);
    }
    for (size_t done = 0; done < buffer_.size();) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail(n < 0 ? errno : EIO);
        done += static_cast<size_t>(n);
    }
    buffer_.clear();
}

void SpoolFile::CopyTo(OutputSink& sink) {
    Flush();
    std::string block(kBlock, '\0');
    // An empty spool has no descriptor, but size_ is then 0 and the loop is skipped. For 150000
    // bytes, full reads return 65536, 65536 and 18928.
    for (uint64_t at = 0; at < size_;) {
        const ssize_t n = ::pread(fd_, block.data(), block.size(), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail(n < 0 ? errno : EIO); // fewer bytes than were written
        sink.Write(std::string_view(block.data(), static_cast<size_t>(n)));
        at += static_cast<uint64_t>(n);
    }
}

} // namespace tracinor
