/*
 * Path and durability helpers that hand failures back as errno values for the caller to word
 * through WriteError; FollowLinks relies on FolderOf to resolve relative links.
 */
#include "platform/FileHelpers.h"

#include "platform/Errors.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tracinor::file_helpers {

std::string WriteError(const std::string& path, int error) {
    return "Cannot write file \"" + path + "\". " + SystemMessage(error);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

int SyncFolder(const std::string& name) {
    const int folder = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return 0;
    const int synced = ::fsync(folder);
    // Saved before close, which may overwrite errno; it means something only when fsync failed.
    const int error = errno;
    ::close(folder);
    return synced == 0 || error == EINVAL || error == ENOTSUP ? 0 : error;
}

int FollowLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hops = 0;; ++hops) {
        struct stat info;
        // A failed lstat also ends the walk with 0, so a missing file keeps its name in target.
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
        if (hops == 40) return ELOOP;
        // Some file systems report size 0 for a link, hence 255; the spare bytes let a completely
        // filled buffer reveal a truncated read.
        std::vector<char> link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 2);
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0) return errno;
        if (static_cast<size_t>(n) >= link.size()) return ENAMETOOLONG;
        const std::string to(link.data(), static_cast<size_t>(n));
        if (to.empty()) return ENOENT;
        // A relative link starts from its own folder: "/a/b" pointing to "c" gives "/a/c".
        target = to[0] == '/' ? to : FolderOf(target) + "/" + to;
    }
}

} // namespace tracinor::file_helpers
