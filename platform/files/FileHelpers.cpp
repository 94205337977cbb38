// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/FileHelpers.h"

#include "platform/Errors.h"
#include "platform/files/TemporaryFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include <acl/libacl.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tracinor::file_helpers {

namespace {

// The kernel's rule for a link found in `folder` (fs.protected_symlinks).
bool MayFollow(uid_t linkOwner, const std::string& folder) {
    if (linkOwner == ::geteuid()) return true;
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0) return false;
    if ((info.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
    return info.st_uid == linkOwner;
}

// Pushes the names of a path, the first last, onto those still to walk.
void PushNames(std::string_view path, std::vector<std::string>& names) {
    std::vector<std::string> mine;
    for (size_t at = 0; at <= path.size();) {
        const size_t slash = std::min(path.find('/', at), path.size());
        if (slash > at) mine.emplace_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    names.insert(names.end(), mine.rbegin(), mine.rend());
}

std::string Joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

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
    const int error = errno;
    ::close(folder);
    return synced == 0 || error == EINVAL || error == ENOTSUP ? 0 : error;
}

int FollowLinks(const std::string& path, std::string& target) {
    // The path is walked name by name as the kernel walks it; `walked` names, without a link,
    // the folder reached so far ("" the working folder).
    std::vector<std::string> names;
    PushNames(path, names);
    std::string walked = !path.empty() && path[0] == '/' ? "/" : "";
    for (int hops = 0; !names.empty();) {
        std::string name = std::move(names.back());
        names.pop_back();
        if (name == ".") continue;
        if (name == "..") {
            if (walked == "/") continue;
            const size_t slash = walked.find_last_of('/');
            const std::string last = slash == std::string::npos ? walked : walked.substr(slash + 1);
            if (walked.empty() || last == "..")
                walked = Joined(walked, "..");
            else
                walked.erase(slash == std::string::npos ? 0 : slash == 0 ? 1 : slash);
            continue;
        }
        const std::string next = Joined(walked, name);
        struct stat info;
        if (::lstat(next.c_str(), &info) != 0 ||
            (!S_ISLNK(info.st_mode) && !S_ISDIR(info.st_mode))) {
            // What does not exist, or is no folder, ends the walk: the rest is the kernel's to
            // refuse as it opens the file.
            walked = next;
            while (!names.empty()) {
                walked = Joined(walked, names.back());
                names.pop_back();
            }
            break;
        }
        if (!S_ISLNK(info.st_mode)) {
            walked = next;
            continue;
        }
        if (++hops > 40) return ELOOP;
        if (!MayFollow(info.st_uid, walked.empty() ? "." : walked)) return EACCES;
        std::vector<char> link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 2);
        const ssize_t n = ::readlink(next.c_str(), link.data(), link.size());
        if (n < 0) return errno;
        if (static_cast<size_t>(n) >= link.size()) return ENAMETOOLONG;
        const std::string_view to(link.data(), static_cast<size_t>(n));
        if (to.empty()) return ENOENT;
        if (to[0] == '/') walked.assign(1, '/');
        PushNames(to, names);
    }
    target = walked.empty() ? "." : walked;
    return 0;
}

mode_t CreatedFileMode(const std::string& folder) {
    if (acl_t defaults = ::acl_get_file(folder.c_str(), ACL_TYPE_DEFAULT)) {
        mode_t owner = 0, group = 0, mask = 0, other = 0;
        bool masked = false;
        int entries = 0;
        acl_entry_t entry;
        for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(defaults, which, &entry) == 1;
             which = ACL_NEXT_ENTRY) {
            ++entries;
            acl_tag_t tag;
            acl_permset_t permissions;
            if (::acl_get_tag_type(entry, &tag) != 0 || ::acl_get_permset(entry, &permissions) != 0)
                continue;
            const mode_t bits = (::acl_get_perm(permissions, ACL_READ) == 1 ? 4 : 0) |
                                (::acl_get_perm(permissions, ACL_WRITE) == 1 ? 2 : 0) |
                                (::acl_get_perm(permissions, ACL_EXECUTE) == 1 ? 1 : 0);
            if (tag == ACL_USER_OBJ) owner = bits;
            if (tag == ACL_GROUP_OBJ) group = bits;
            if (tag == ACL_OTHER) other = bits;
            if (tag == ACL_MASK) {
                mask = bits;
                masked = true;
            }
        }
        ::acl_free(defaults);
        if (entries > 0) return ((owner << 6) | ((masked ? mask : group) << 3) | other) & 0666;
    }
    return 0666 & ~ProcessUmask();
}

mode_t ProcessUmask() {
    // umask() reads the mask only by setting it: on one thread of several that leaves the
    // process's mask at 0 for a moment, in which another thread's file gets every bit. Linux
    // shows the mask in the process's status; without it, the first call sets and restores the
    // mask, which PrepareProcess makes before any thread starts.
    static const mode_t mask = [] {
        if (FILE* status = std::fopen("/proc/self/status", "re")) {
            char line[256];
            unsigned value = 0;
            bool found = false;
            while (!found && std::fgets(line, sizeof line, status))
                found = std::sscanf(line, "Umask: %o", &value) == 1;
            std::fclose(status);
            if (found) return static_cast<mode_t>(value & 0777);
        }
        const mode_t old = ::umask(0);
        ::umask(old);
        return old;
    }();
    return mask;
}

int CopyAccessAndAttributes(const std::string& from, int to) {
    auto unsupported = [](int error) { return error == ENOTSUP || error == ENOSYS; };
    const int fromExtended = ::acl_extended_file_nofollow(from.c_str());
    if (fromExtended < 0 && !unsupported(errno)) return errno;
    if (fromExtended == 1 || ::acl_extended_fd(to) == 1) {
        acl_t acl = ::acl_get_file(from.c_str(), ACL_TYPE_ACCESS);
        if (!acl) return errno;
        const int set = ::acl_set_fd(to, acl);
        const int error = errno;
        ::acl_free(acl);
        if (set != 0) return error;
    }

    // The user attributes; a list or a value that grows meanwhile is read again.
    std::vector<char> names;
    for (;;) {
        const ssize_t size = ::llistxattr(from.c_str(), nullptr, 0);
        if (size < 0) return unsupported(errno) ? 0 : errno;
        names.resize(static_cast<size_t>(size));
        const ssize_t got = size > 0 ? ::llistxattr(from.c_str(), names.data(), names.size()) : 0;
        if (got >= 0) {
            names.resize(static_cast<size_t>(got));
            break;
        }
        if (errno != ERANGE) return errno;
    }
    std::vector<char> value;
    for (size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        if (std::strncmp(name, "user.", 5) != 0) continue;
        ssize_t got;
        for (;;) {
            const ssize_t size = ::lgetxattr(from.c_str(), name, nullptr, 0);
            if (size < 0) return errno == ENODATA ? 0 : errno;
            value.resize(static_cast<size_t>(size));
            got = size > 0 ? ::lgetxattr(from.c_str(), name, value.data(), value.size()) : 0;
            if (got >= 0 || errno != ERANGE) break;
        }
        if (got < 0) {
            if (errno == ENODATA) continue; // removed meanwhile
            return errno;
        }
        if (::fsetxattr(to, name, value.data(), static_cast<size_t>(got), 0) != 0) return errno;
    }
    return 0;
}

int Place(const std::string& temp, const std::string& target, Placed& placed) {
    // The temporary name may be taken by the old file: a signal's handler waits for the end.
    const ListedNamesChanging changing;
    for (int tries = 0; tries < 3; ++tries) {
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
            // A folder is exchanged as well as a file, where a rename refuses to replace it.
            struct stat old;
            if (::lstat(temp.c_str(), &old) == 0 && S_ISDIR(old.st_mode)) {
                ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
                return EISDIR;
            }
            placed = Placed::kExchanged;
            return 0;
        }
        if (errno == ENOENT) {
            // No old file: the target is created, unless one came meanwhile.
            if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) ==
                0) {
                placed = Placed::kCreated;
                return 0;
            }
            if (errno == EEXIST) continue;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
        break; // the file system exchanges nothing
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) return errno;
    placed = Placed::kFinal;
    return 0;
}

int PutBack(const std::string& temp, const std::string& target, Placed placed) {
    // The temporary name is made again: never once a signal's handler has removed the files.
    const ListedNamesChanging changing;
    int undone = 0;
    if (placed == Placed::kExchanged)
        undone = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
    else if (placed == Placed::kCreated)
        undone = ::renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, temp.c_str(), RENAME_NOREPLACE);
    return undone == 0 ? 0 : errno;
}

void Keep(const std::string& temp, Placed placed) {
    if (placed == Placed::kExchanged) ::unlink(temp.c_str());
}

} // namespace tracinor::file_helpers
