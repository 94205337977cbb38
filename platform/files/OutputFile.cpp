// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <set>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Errors.h"
#include "platform/files/FileHelpers.h"
#include "platform/files/TemporaryFiles.h"

namespace tracinor {

namespace {

using file_helpers::FolderOf;
using file_helpers::FollowLinks;
using file_helpers::Placed;
using file_helpers::SyncFolder;

} // namespace

OutputFile::OutputFile(const std::string& path, BatchSave save) : path_(path), save_(save) {
    auto fail = [&](int error) -> void { throw FileError(FileFault::Create, path, error); };
    if (path.empty() || path.back() == '/') fail(EISDIR);
    if (const int error = FollowLinks(path, target_)) fail(error);

    struct stat existing;
    const bool replacing = ::stat(target_.c_str(), &existing) == 0;
    if (replacing) {
        if (S_ISDIR(existing.st_mode)) fail(EISDIR);
        if (!S_ISREG(existing.st_mode)) throw FileError(FileFault::CreateNotRegular, path);
        // As a shell's redirection would: a file the process may not write is not replaced.
        if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) fail(errno);
    }

    // The temporary file lies beside the target so that the final rename stays in one file
    // system; its name does not grow with the target's.
    const std::string folder = FolderOf(target_);
    CreatedTemporaryFile temporary = CreateTemporaryFile(folder);
    if (temporary.error == ENOMEM) throw std::bad_alloc();
    if (temporary.fd < 0) {
        // A file the process may write, in a folder it may not: the folder is the reason.
        if (replacing && (temporary.error == EACCES || temporary.error == EPERM))
            throw FileError(FileFault::TemporaryInFolder, folder, temporary.error);
        fail(temporary.error);
    }
    fd_ = temporary.fd;
    tempPath_ = std::move(temporary.path);
    tempEntry_ = temporary.entry;
    // The file is this object's from here on; a constructor that ends by an exception (memory
    // that runs out) has no destructor to remove it.
    try {
        GiveAccess(replacing, existing, folder);
    } catch (...) {
        Abandon();
        throw;
    }
}

void OutputFile::GiveAccess(bool replacing, const struct stat& existing,
                            const std::string& folder) {
    int error = 0;
    if (replacing) {
        // Owner and group first: changing them may clear the set-id bits the mode then sets.
        struct stat created;
        if (::fstat(fd_, &created) == 0 &&
            (created.st_uid != existing.st_uid || created.st_gid != existing.st_gid)) {
            if (::fchown(fd_, existing.st_uid, existing.st_gid) != 0)
                (void)!::fchown(fd_, static_cast<uid_t>(-1), existing.st_gid);
        }
        // Then who else may read and write it: its ACL (which the mode's group bits alone
        // would widen to the mask) and its user attributes, before the mode, so that the
        // temporary file is never open to more than the target.
        error = file_helpers::CopyAccessAndAttributes(target_, fd_);
        if (!error && ::fchmod(fd_, existing.st_mode & 07777) != 0) error = errno;
    } else if (::fchmod(fd_, file_helpers::CreatedFileMode(folder)) != 0) {
        // mkstemp made it 0600: it gets what a plain creation there would get.
        error = errno;
    }
    if (error) {
        Abandon();
        throw FileError("Cannot create file \"" + path_ + "\". " + SystemMessage(error));
    }
}

OutputFile::~OutputFile() {
    Abandon();
}

void OutputFile::Fail(int error) {
    failure_ = FileError(FileFault::Write, path_, error);
    Abandon();
    throw *failure_;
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
    if (failure_) throw *failure_;
    if (fd_ < 0) throw FileError("Cannot write file \"" + path_ + "\". The file is closed.");
    if (size == 0) return;
    constexpr size_t kBufferSize = 64 * 1024;
    buffer_.append(static_cast<const char*>(data), size);
    size_ += size;
    if (buffer_.size() >= kBufferSize) Flush();
}

void OutputFile::Complete() {
    if (failure_) throw *failure_;
    if (completed_) return;
    if (fd_ < 0) throw FileError("Cannot write file \"" + path_ + "\". The file is closed.");
    Flush();
    if (save_.InBatch()) {
        save_.HandOver(BatchSave::HandedFile{path_, target_, tempPath_, tempEntry_, fd_, size_});
        // The batch owns the temporary file from here on.
        fd_ = -1;
        tempPath_.clear();
        tempEntry_ = nullptr;
        completed_ = true;
        return;
    }
    if (::fsync(fd_) != 0) Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(errno);
    completed_ = true;
}

void OutputFile::Commit() {
    if (committed_) return;
    if (!save_.InBatch()) {
        Replace();
        return;
    }
    Complete();
    committed_ = true;
}

void OutputFile::Replace() {
    if (save_.InBatch())
        throw std::logic_error("The file \"" + path_ +
                               "\" belongs to a batch save: its batch renames it");
    if (committed_) return;
    Complete();
    // rename refuses to replace a directory with a file, so a folder of that name survives.
    if (::rename(tempPath_.c_str(), target_.c_str()) != 0) Fail(errno);
    tempPath_.clear();
    UnlistTemporaryFile(tempEntry_);
    committed_ = true;

    // The rename is durable once the folder is synced.
    if (const int error = SyncFolder(FolderOf(target_))) {
        failure_ = FileError(FileFault::Write, path_, error);
        throw *failure_;
    }
}

void OutputFile::CommitTogether(const std::vector<OutputFile*>& files) {
    if (files.size() < 2 || files.front()->InBatch()) {
        for (OutputFile* file : files)
            file->Commit();
        return;
    }
    for (OutputFile* file : files)
        file->Complete();
    // Each file but the last keeps its old file aside until the last is renamed too.
    struct Renamed {
        OutputFile* file;
        Placed placed;
    };
    auto inPlace = [](const Renamed& done) {
        OutputFile& file = *done.file;
        file_helpers::Keep(file.tempPath_, done.placed);
        file.tempPath_.clear();
        UnlistTemporaryFile(file.tempEntry_);
        file.committed_ = true;
    };
    std::vector<Renamed> renamed;
    renamed.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        OutputFile& file = *files[i];
        if (file.committed_) continue;
        Placed placed = Placed::kFinal;
        int error = 0;
        if (i + 1 < files.size())
            error = file_helpers::Place(file.tempPath_, file.target_, placed);
        else if (::rename(file.tempPath_.c_str(), file.target_.c_str()) != 0)
            error = errno;
        if (error) {
            // The files renamed before get their old files back.
            for (auto done = renamed.rbegin(); done != renamed.rend(); ++done) {
                OutputFile& earlier = *done->file;
                if (file_helpers::PutBack(earlier.tempPath_, earlier.target_, done->placed) == 0)
                    earlier.Abandon(); // the new file, back under the temporary name
                else
                    inPlace(*done); // the new file stays, whole
            }
            file.Fail(error);
        }
        renamed.push_back(Renamed{&file, placed});
    }
    std::set<std::string> folders;
    for (const Renamed& done : renamed) {
        inPlace(done);
        folders.insert(FolderOf(done.file->target_));
    }
    // The renames are durable once their folders are synced.
    for (const std::string& folder : folders) {
        if (const int error = SyncFolder(folder)) {
            for (const Renamed& done : renamed)
                done.file->failure_ = FileError(FileFault::Write, done.file->path_, error);
            throw *renamed.front().file->failure_;
        }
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
    UnlistTemporaryFile(tempEntry_);
}

bool OutputPlace::Shares(const std::string&, std::string_view) const {
    return false;
}

const OutputPlace& LoneFiles() {
    static const BatchSave lone;
    return lone;
}

int CreateFolders(const std::string& path) {
    // The path is walked again from its start after each folder made, so that a link put in
    // the way meanwhile is judged as well; the walk itself opens every name without following a
    // link, so that it reaches only the folders the rule let through.
    for (int made = 0; made < 4096; ++made) {
        std::string target;
        if (const int error = FollowLinks(path, target)) return error;
        int folder = ::open(target[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) return errno;
        int error = 0;
        bool again = false;
        for (size_t at = 0; at < target.size() && !error && !again;) {
            const size_t slash = std::min(target.find('/', at), target.size());
            const std::string name = target.substr(at, slash - at);
            at = slash + 1;
            if (name.empty() || name == ".") continue;
            const int next =
                ::openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next >= 0) {
                ::close(folder);
                folder = next;
                continue;
            }
            error = errno;
            struct stat info;
            if (error == ENOENT) {
                // The first folder missing: made, then the path walked anew.
                error = ::mkdirat(folder, name.c_str(), 0777) == 0 || errno == EEXIST ? 0 : errno;
                again = error == 0;
            } else if (error == ENOTDIR &&
                       ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISLNK(info.st_mode)) {
                // A link the walk did not see: judged at the next walk.
                error = 0;
                again = true;
            }
        }
        ::close(folder);
        if (!again) return error;
    }
    return ELOOP;
}

} // namespace tracinor
