// SPDX-License-Identifier: GPL-3.0-or-later
// The file of the kept font list: lines of fields separated by one space, each text given as
// its length and then its bytes, so that any byte of a path or name is written as it is; the
// last line holds the sum (FNV-1a, 64 bits) of every byte before it.
//
//   tracinor font list 1
//   I <length> <identity>
//   B <0|1>                      bitmap faces rejected
//   S <present> <device> <inode> <mode> <size> <modified> <changed> <length> <path>
//   F <class> <length> <name>
//   A <style> <index> <length> <name> <length> <file>
//   E <sum, 16 hexadecimal digits>
#include "platform/FontListCache.h"

#include "platform/FileHelpers.h"
#include "platform/TemporaryFiles.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tracinor {
namespace fonts {
namespace {

using file_helpers::FolderOf;

constexpr std::string_view kHeading = "tracinor font list 1\n";
constexpr size_t kMostBytes = size_t{4} << 20; // far more than a system's fonts give
constexpr const char* kFileName = "font-list";

uint64_t Sum(std::string_view bytes) {
    uint64_t sum = 0xcbf29ce484222325u;
    for (const char c : bytes) {
        sum ^= static_cast<unsigned char>(c);
        sum *= 0x100000001b3u;
    }
    return sum;
}

template <typename T> void Number(std::string& out, T value) {
    out += ' ';
    out += std::to_string(value);
}
void Text(std::string& out, std::string_view text) {
    Number(out, text.size());
    out += ' ';
    out += text;
}

// Reads the fields of a file's lines, each check failing the whole list.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}

    bool AtEnd() const { return rest_.empty(); }
    char Kind() {
        if (rest_.empty()) return '\0';
        const char kind = rest_[0];
        rest_.remove_prefix(1);
        return kind;
    }
    bool Expect(std::string_view text) {
        if (rest_.substr(0, text.size()) != text) return false;
        rest_.remove_prefix(text.size());
        return true;
    }
    template <typename T> bool Number(T& value) {
        if (!Expect(" ")) return false;
        const char* first = rest_.data();
        const char* last = first + rest_.size();
        // Written as to_string writes them: no sign but a minus, no leading zero, no "-0".
        const bool minus = first != last && *first == '-';
        const char* digits = minus ? first + 1 : first;
        const bool moreDigits = last - digits > 1 && digits[1] >= '0' && digits[1] <= '9';
        if (digits != last && (*digits == '+' || (*digits == '0' && (minus || moreDigits))))
            return false;
        const auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc() || end == first) return false;
        rest_.remove_prefix(static_cast<size_t>(end - first));
        return true;
    }
    bool Text(std::string& text) {
        size_t length = 0;
        if (!Number(length) || !Expect(" ") || length > rest_.size()) return false;
        text.assign(rest_.substr(0, length));
        rest_.remove_prefix(length);
        return true;
    }
    bool EndOfLine() { return Expect("\n"); }

private:
    std::string_view rest_;
};

int64_t Nanoseconds(const timespec& time) {
    return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// A path a stamp or a face may name: absolute, with no NUL byte.
bool Absolute(const std::string& path) {
    return !path.empty() && path[0] == '/' && path.find('\0') == std::string::npos;
}

// A folder of the user's own, where no one else may write.
bool Private(const struct stat& info) {
    return info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Creates the folder and those it lies in, private to the user, each only inside a folder of the
// user's own: a superuser's run with another user's HOME makes nothing in that user's home,
// which the user could then not write in. True when the folder is there.
bool MakeFolder(const std::string& folder) {
    struct stat info;
    if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    if (errno != ENOENT || folder == "/") return false;
    const std::string parent = FolderOf(folder);
    if (!MakeFolder(parent) || ::stat(parent.c_str(), &info) != 0 || info.st_uid != ::geteuid())
        return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

FileStamp StampOf(const std::string& path) {
    FileStamp stamp;
    stamp.path = path;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return stamp;
    stamp.present = true;
    stamp.device = static_cast<uint64_t>(info.st_dev);
    stamp.inode = static_cast<uint64_t>(info.st_ino);
    stamp.mode = static_cast<uint32_t>(info.st_mode);
    stamp.size = static_cast<uint64_t>(info.st_size);
    stamp.modified = Nanoseconds(info.st_mtim);
    stamp.changed = Nanoseconds(info.st_ctim);
    return stamp;
}

std::string Encoded(const FontList& list) {
    std::string out(kHeading);
    out += 'I';
    Text(out, list.identity);
    out += "\nB";
    Number(out, list.rejectBitmaps ? 1 : 0);
    out += '\n';
    for (const FileStamp& stamp : list.stamps) {
        out += 'S';
        Number(out, stamp.present ? 1 : 0);
        Number(out, stamp.device);
        Number(out, stamp.inode);
        Number(out, stamp.mode);
        Number(out, stamp.size);
        Number(out, stamp.modified);
        Number(out, stamp.changed);
        Text(out, stamp.path);
        out += '\n';
    }
    for (const FontFamily& family : list.families) {
        out += 'F';
        Number(out, family.familyClass);
        Text(out, family.name);
        out += '\n';
    }
    for (const KeptFace& face : list.faces) {
        out += 'A';
        Number(out, face.style);
        Number(out, face.index);
        Text(out, face.name);
        Text(out, face.file);
        out += '\n';
    }
    char sum[24];
    std::snprintf(sum, sizeof sum, "E %016llx\n", static_cast<unsigned long long>(Sum(out)));
    return out + sum;
}

std::optional<FontList> Decoded(std::string_view bytes) {
    // The sum line is the last 19 bytes: "E ", 16 digits and the end of the line.
    constexpr size_t kSumLine = 19;
    if (bytes.size() < kHeading.size() + kSumLine || bytes.size() > kMostBytes) return {};
    const std::string_view body = bytes.substr(0, bytes.size() - kSumLine);
    char sum[24];
    std::snprintf(sum, sizeof sum, "E %016llx\n", static_cast<unsigned long long>(Sum(body)));
    if (bytes.substr(body.size()) != sum) return {};

    Reader in(body);
    FontList list;
    int bitmaps = 0;
    if (!in.Expect(kHeading) || !in.Expect("I") || !in.Text(list.identity) || !in.EndOfLine() ||
        !in.Expect("B") || !in.Number(bitmaps) || !in.EndOfLine() || (bitmaps != 0 && bitmaps != 1))
        return {};
    list.rejectBitmaps = bitmaps == 1;
    constexpr std::string_view kSections = "SFA"; // stamps, then families, then faces
    size_t section = 0;
    while (!in.AtEnd()) {
        const char kind = in.Kind();
        const size_t at = kSections.find(kind);
        if (kind == '\0' || at == std::string_view::npos || at < section) return {};
        section = at;
        if (kind == 'S') {
            FileStamp stamp;
            int present = 0;
            if (!in.Number(present) || (present != 0 && present != 1) || !in.Number(stamp.device) ||
                !in.Number(stamp.inode) || !in.Number(stamp.mode) || !in.Number(stamp.size) ||
                !in.Number(stamp.modified) || !in.Number(stamp.changed) || !in.Text(stamp.path) ||
                !Absolute(stamp.path))
                return {};
            stamp.present = present == 1;
            list.stamps.push_back(std::move(stamp));
        } else if (kind == 'F') {
            FontFamily family;
            if (!in.Number(family.familyClass) || family.familyClass < 0 ||
                family.familyClass > 5 || !in.Text(family.name) || family.name.empty())
                return {};
            list.families.push_back(std::move(family));
        } else {
            KeptFace face;
            if (!in.Number(face.style) || face.style > 3 || !in.Number(face.index) ||
                face.index < 0 || !in.Text(face.name) || !in.Text(face.file) ||
                !Absolute(face.file))
                return {};
            list.faces.push_back(std::move(face));
        }
        if (!in.EndOfLine()) return {};
    }
    return list;
}

std::string FontListPath() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/') return std::string(cache) + "/tracinor/" + kFileName;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.cache/tracinor/" + kFileName;
    return {};
}

std::optional<FontList> ReadFontList(const std::string& path, std::string_view identity) {
    if (path.empty()) return {};
    struct stat folder;
    if (::stat(FolderOf(path).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) ||
        !Private(folder))
        return {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {};
    struct stat info;
    std::string bytes;
    bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && Private(info) &&
                static_cast<uint64_t>(info.st_size) <= kMostBytes;
    if (read) {
        // One read more than the size, to see its end: a file that grew meanwhile is torn.
        bytes.resize(static_cast<size_t>(info.st_size) + 1);
        size_t done = 0;
        ssize_t n;
        while (done < bytes.size() &&
               ((n = ::read(fd, bytes.data() + done, bytes.size() - done)) > 0 ||
                (n < 0 && errno == EINTR)))
            if (n > 0) done += static_cast<size_t>(n);
        read = done == static_cast<size_t>(info.st_size);
        bytes.resize(done);
    }
    ::close(fd);
    if (!read) return {};
    std::optional<FontList> list = Decoded(bytes);
    if (!list || list->identity != identity) return {};
    for (const FileStamp& stamp : list->stamps)
        if (StampOf(stamp.path) != stamp) return {};
    return list;
}

bool WriteFontList(const std::string& path, const FontList& list) {
    if (path.empty()) return false;
    const std::string folder = FolderOf(path);
    if (!MakeFolder(folder)) return false;
    const std::string bytes = Encoded(list);
    CreatedTemporaryFile created = CreateTemporaryFile(folder);
    if (created.fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(created.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool written = ::close(created.fd) == 0 && done == bytes.size() &&
                         ::rename(created.path.c_str(), path.c_str()) == 0;
    if (!written) ::unlink(created.path.c_str());
    UnlistTemporaryFile(created.entry);
    return written;
}

} // namespace fonts
} // namespace tracinor
