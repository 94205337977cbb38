#include "platform/OutputFile.h"

#include "platform/Errors.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tracinor {

namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

// The permissions a file created with open(..., 0666) gets: mkstemp makes it 0600.
mode_t CreatedFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

OutputFile::OutputFile(const std::string& path) : path_(path) {
    auto fail = [&](int error) -> void {
        throw FileError("Cannot create file \"" + path + "\". " + Reason(error));
    };
    if (path.empty() || path.back() == '/') fail(EISDIR);
    struct stat target;
    if (::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) fail(EISDIR);

    // The temporary file lies beside the target so that the final rename stays in one file system.
    std::string name = path + ".~XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = ::mkstemp(buffer.data());
    if (fd < 0) fail(errno);
    tempPath_.assign(buffer.data());
    if (::fchmod(fd, CreatedFileMode()) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(tempPath_.c_str());
        fail(error);
    }
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        const int error = errno;
        ::close(fd);
        ::unlink(tempPath_.c_str());
        fail(error);
    }
}

OutputFile::~OutputFile() {
    Abandon();
}

void OutputFile::Write(const void* data, size_t size) {
    if (!file_) throw FileError("Cannot write file \"" + path_ + "\". The file is closed.");
    if (size == 0) return;
    if (std::fwrite(data, 1, size, file_) != size) {
        const int error = errno;
        Abandon();
        throw FileError("Cannot write file \"" + path_ + "\". " + Reason(error));
    }
    size_ += size;
}

void OutputFile::Commit() {
    if (!file_) throw FileError("Cannot write file \"" + path_ + "\". The file is closed.");
    auto fail = [&](int error) -> void {
        Abandon();
        throw FileError("Cannot write file \"" + path_ + "\". " + Reason(error));
    };
    if (std::fflush(file_) != 0) fail(errno);
    if (::fsync(::fileno(file_)) != 0) fail(errno);
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (closed != 0) fail(errno);
    // rename refuses to replace a directory with a file, so a folder of that name survives.
    if (std::rename(tempPath_.c_str(), path_.c_str()) != 0) fail(errno);
    tempPath_.clear();
    committed_ = true;
}

void OutputFile::Abandon() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

} // namespace tracinor
