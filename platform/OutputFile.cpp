#include "platform/OutputFile.h"

#include "platform/Errors.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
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

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file a path names once its symbolic links are followed, as opening it would follow
// them; a link to a file that does not exist yet names that file. 0, or the error.
int FollowLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hops = 0;; ++hops) {
        struct stat info;
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
        if (hops == 40) return ELOOP;
        std::vector<char> link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 2);
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0) return errno;
        if (static_cast<size_t>(n) >= link.size()) return ENAMETOOLONG;
        const std::string to(link.data(), static_cast<size_t>(n));
        if (to.empty()) return ENOENT;
        target = to[0] == '/' ? to : FolderOf(target) + "/" + to;
    }
}

// The temporary files of the open output files, for the signal handler, which may only read
// them: each entry is a path of its own allocation, swapped in and out atomically.
constexpr size_t kTemporarySlots = 256;
std::array<std::atomic<char*>, kTemporarySlots> gTemporaryFiles{};

int RegisterTemporaryFile(const std::string& path) {
    char* copy = ::strdup(path.c_str());
    if (!copy) return -1;
    for (size_t i = 0; i < kTemporarySlots; ++i) {
        char* expected = nullptr;
        if (gTemporaryFiles[i].compare_exchange_strong(expected, copy)) return static_cast<int>(i);
    }
    std::free(copy); // more files open at once than the list holds: not cleaned on a signal
    return -1;
}

void UnregisterTemporaryFile(int& slot) {
    if (slot < 0) return;
    std::free(gTemporaryFiles[static_cast<size_t>(slot)].exchange(nullptr));
    slot = -1;
}

extern "C" void RemoveTemporaryFilesAndEnd(int signal) {
    const int saved = errno;
    for (auto& entry : gTemporaryFiles)
        if (const char* path = entry.load()) ::unlink(path);
    errno = saved;
    // The signal is blocked while its handler runs: it ends the process once the handler
    // returns, by its default action.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

} // namespace

OutputFile::OutputFile(const std::string& path) : path_(path) {
    auto fail = [&](int error) -> void {
        throw FileError("Cannot create file \"" + path + "\". " + Reason(error));
    };
    if (path.empty() || path.back() == '/') fail(EISDIR);
    if (const int error = FollowLinks(path, target_)) fail(error);

    struct stat existing;
    const bool replacing = ::stat(target_.c_str(), &existing) == 0;
    if (replacing) {
        if (S_ISDIR(existing.st_mode)) fail(EISDIR);
        if (!S_ISREG(existing.st_mode))
            throw FileError("Cannot create file \"" + path + "\". Not a regular file");
        // As a shell's redirection would: a file the process may not write is not replaced.
        if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) fail(errno);
    }

    // The temporary file lies beside the target so that the final rename stays in one file
    // system; its name does not grow with the target's.
    std::string name = FolderOf(target_) + "/.tracinor-XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    fd_ = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd_ < 0) fail(errno);
    tempPath_.assign(buffer.data());
    tempSlot_ = RegisterTemporaryFile(tempPath_);

    int error = 0;
    if (replacing) {
        // Owner and group first: changing them may clear the set-id bits the mode then sets.
        struct stat created;
        if (::fstat(fd_, &created) == 0 &&
            (created.st_uid != existing.st_uid || created.st_gid != existing.st_gid)) {
            if (::fchown(fd_, existing.st_uid, existing.st_gid) != 0)
                (void)!::fchown(fd_, static_cast<uid_t>(-1), existing.st_gid);
        }
        if (::fchmod(fd_, existing.st_mode & 07777) != 0) error = errno;
    } else if (::fchmod(fd_, CreatedFileMode()) != 0) {
        error = errno;
    }
    if (error) {
        Abandon();
        fail(error);
    }
}

OutputFile::~OutputFile() {
    Abandon();
}

void OutputFile::Fail(int error) {
    failure_ = "Cannot write file \"" + path_ + "\". " + Reason(error);
    Abandon();
    throw FileError(failure_);
}

void OutputFile::Flush() {
    const char* data = buffer_.data();
    size_t left = buffer_.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        if (n == 0) Fail(EIO);
        data += n;
        left -= static_cast<size_t>(n);
    }
    buffer_.clear();
}

void OutputFile::Write(const void* data, size_t size) {
    if (!failure_.empty()) throw FileError(failure_);
    if (fd_ < 0) throw FileError("Cannot write file \"" + path_ + "\". The file is closed.");
    if (size == 0) return;
    constexpr size_t kBufferSize = 64 * 1024;
    buffer_.append(static_cast<const char*>(data), size);
    size_ += size;
    if (buffer_.size() >= kBufferSize) Flush();
}

void OutputFile::Complete() {
    if (!failure_.empty()) throw FileError(failure_);
    if (completed_) return;
    if (fd_ < 0) throw FileError("Cannot write file \"" + path_ + "\". The file is closed.");
    Flush();
    if (::fsync(fd_) != 0) Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(errno);
    completed_ = true;
}

void OutputFile::Replace() {
    if (committed_) return;
    Complete();
    // rename refuses to replace a directory with a file, so a folder of that name survives.
    if (::rename(tempPath_.c_str(), target_.c_str()) != 0) Fail(errno);
    tempPath_.clear();
    UnregisterTemporaryFile(tempSlot_);
    committed_ = true;

    // The rename is durable once the folder is synced. A folder that cannot be opened, or a
    // file system that does not sync folders, leaves it to the system.
    const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    const int synced = ::fsync(folder);
    const int error = errno;
    ::close(folder);
    if (synced != 0 && error != EINVAL && error != ENOTSUP) {
        failure_ = "Cannot write file \"" + path_ + "\". " + Reason(error);
        throw FileError(failure_);
    }
}

void OutputFile::Abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    buffer_.clear();
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
    UnregisterTemporaryFile(tempSlot_);
}

void RemoveTemporaryFilesOnSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = RemoveTemporaryFilesAndEnd;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace tracinor
