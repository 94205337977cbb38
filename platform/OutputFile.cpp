#include "platform/OutputFile.h"

#include "platform/Errors.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tracinor {

namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

std::string WriteError(const std::string& path, int error) {
    return "Cannot write file \"" + path + "\". " + Reason(error);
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

// Syncs a folder, which makes the renames into it durable. 0, or the error; a folder that
// cannot be opened, or a file system that does not sync folders, leaves it to the system.
int SyncFolder(const std::string& name) {
    const int folder = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return 0;
    const int synced = ::fsync(folder);
    const int error = errno;
    ::close(folder);
    return synced == 0 || error == EINVAL || error == ENOTSUP ? 0 : error;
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
// them: each entry is a path of its own allocation, swapped in and out atomically. Files are
// created and let go on any thread while the handler may run on another: once the handler has
// begun (gEnding), a path let go is no longer freed, and the handler waits for the files being
// created (gCreating) to be listed, while no new one is created.
constexpr size_t kTemporarySlots = 256;
std::array<std::atomic<char*>, kTemporarySlots> gTemporaryFiles{};
std::atomic<bool> gEnding{false};
std::atomic<int> gCreating{0};

// Lists `path`, an allocation of strdup's the list owns from then on; -1 when the list is full
// (more files open at once than it holds: not cleaned on a signal), the path still the caller's.
int RegisterTemporaryFile(char* path) {
    for (size_t i = 0; i < kTemporarySlots; ++i) {
        char* expected = nullptr;
        if (gTemporaryFiles[i].compare_exchange_strong(expected, path)) return static_cast<int>(i);
    }
    return -1;
}

void UnregisterTemporaryFile(int& slot) {
    if (slot < 0) return;
    char* path = gTemporaryFiles[static_cast<size_t>(slot)].exchange(nullptr);
    slot = -1;
    // The handler that has begun may be reading the path: the process ends anyway.
    if (!gEnding.load()) std::free(path);
}

extern "C" void RemoveTemporaryFilesAndEnd(int signal) {
    const int saved = errno;
    gEnding.store(true);
    while (gCreating.load() > 0) {
    }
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
    const std::string name = FolderOf(target_) + "/.tracinor-XXXXXX";
    // The name is made in the list's own allocation, so that nothing is allocated between the
    // creation and the listing.
    char* listed = ::strdup(name.c_str());
    if (!listed) fail(ENOMEM);
    // The file is in the signal clean-up list from its creation on: the signals that remove
    // the temporary files wait until it is, on this thread by being blocked, on another by
    // waiting for the creations under way.
    int created = 0;
    {
        const CleanUpSignalsBlocked blocked;
        gCreating.fetch_add(1);
        if (gEnding.load()) {
            // A signal's handler is removing the temporary files and ends the process.
            gCreating.fetch_sub(1);
            for (;;)
                ::pause();
        }
        fd_ = ::mkostemp(listed, O_CLOEXEC);
        created = errno;
        if (fd_ >= 0) tempSlot_ = RegisterTemporaryFile(listed);
        gCreating.fetch_sub(1);
    }
    if (fd_ >= 0) tempPath_.assign(listed);
    if (tempSlot_ < 0) std::free(listed);
    if (fd_ < 0) fail(created);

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
    failure_ = WriteError(path_, error);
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
    if (HandOverToBatch()) return;
    if (::fsync(fd_) != 0) Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(errno);
    completed_ = true;
}

void OutputFile::Replace() {
    if (committed_) return;
    Complete();
    if (handedOver_) {
        committed_ = true;
        return;
    }
    // rename refuses to replace a directory with a file, so a folder of that name survives.
    if (::rename(tempPath_.c_str(), target_.c_str()) != 0) Fail(errno);
    tempPath_.clear();
    UnregisterTemporaryFile(tempSlot_);
    committed_ = true;

    // The rename is durable once the folder is synced.
    if (const int error = SyncFolder(FolderOf(target_))) {
        failure_ = WriteError(path_, error);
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

CleanUpSignalsBlocked::CleanUpSignalsBlocked() {
    sigset_t cleanUp;
    sigemptyset(&cleanUp);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&cleanUp, signal);
    pthread_sigmask(SIG_BLOCK, &cleanUp, &previous_);
}

CleanUpSignalsBlocked::~CleanUpSignalsBlocked() {
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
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

// --- the batch ---

struct OutputBatch::State {
    struct File {
        std::string path;   // as given, for the messages
        std::string target; // with the links followed
        bool shareable = false;
        std::string bytes; // a shareable file's bytes
        // The fields below are guarded by the mutex.
        std::string temp; // empty once renamed or removed
        int slot = -1;    // the temporary file's entry in the signal clean-up list
        int fd = -1;      // open until synced; the worker that syncs it closes it
        bool synced = false;
        int syncError = 0;
        bool renamed = false;
        std::string error; // of the sync or the rename
    };
    struct Claim {
        std::string target;
        std::string bytes;
    };
    struct Save {
        std::vector<File*> files; // in the order they were completed, shared ones included
        // Bytes the save is about to write to a target, which other saves wait for.
        std::vector<Claim> claims;
        bool ended = false;
        bool succeeded = false; // as its run ended
        bool failed = false;    // in its run, or at its sync or rename
        std::string error;      // of its sync or rename
    };

    // Guarded by the mutex: shared with the threads that sync and rename.
    std::mutex mutex;
    std::condition_variable wake;     // a file to sync, or the end
    std::condition_variable ready;    // a sync done or a save ended: maybe one to publish
    std::condition_variable done;     // a save published
    std::condition_variable released; // a claim let go: a file handed over or a save ended
    std::vector<std::unique_ptr<File>> files;
    std::deque<Save> saves;
    size_t nextSave = 0; // the first save not yet published or given up
    std::deque<File*> queue;
    bool stopping = false;         // no more files: end once done
    bool abandoning = false;       // no more renames
    std::set<std::string> folders; // of the renamed files

    // The opening thread's own.
    bool published = false;
    std::vector<std::thread> workers;
    std::thread publisher;

    static std::string Message(const File& file, int error) { return WriteError(file.path, error); }

    // Removes the temporary file. Its entry in the signal clean-up list is let go by the
    // opening thread alone, once the batch's threads are gone (Forget): the handler of a
    // signal, which runs on that thread, may be reading the list.
    static void Remove(File& file) {
        if (!file.temp.empty()) {
            ::unlink(file.temp.c_str());
            file.temp.clear();
        }
    }
    void Forget() {
        for (auto& file : files)
            UnregisterTemporaryFile(file->slot);
    }

    // A file is kept while a save that holds it has not failed.
    bool Kept(const File& file) const {
        for (const Save& save : saves)
            if (!save.failed &&
                std::find(save.files.begin(), save.files.end(), &file) != save.files.end())
                return true;
        return false;
    }

    void Sync(std::unique_lock<std::mutex>& lock, File& file) {
        const int fd = file.fd;
        lock.unlock();
        int error = 0;
        if (::fsync(fd) != 0) error = errno;
        if (::close(fd) != 0 && !error) error = errno;
        lock.lock();
        file.fd = -1;
        file.syncError = error;
        file.synced = true;
        if (error) file.error = Message(file, error);
        ready.notify_all();
    }

    void Work() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stopping || !queue.empty(); });
            if (queue.empty()) return;
            File* file = queue.front();
            queue.pop_front();
            Sync(lock, *file);
        }
    }

    bool Ready() const {
        if (nextSave >= saves.size() || !saves[nextSave].ended) return false;
        for (const File* file : saves[nextSave].files)
            if (!file->synced) return false;
        return true;
    }

    // Publishes the saves in their order, each once it has ended and its files are synced:
    // renames its files, the first that cannot be renamed ending its renames as in a single
    // save. A save that failed gives up the files no other save holds.
    void PublishInOrder(std::unique_lock<std::mutex>& lock) {
        for (;;) {
            ready.wait(lock, [&] { return abandoning || stopping || Ready(); });
            if (abandoning || !Ready()) return;
            Save& save = saves[nextSave];
            if (save.succeeded) {
                for (File* file : save.files) {
                    if (!file->error.empty()) {
                        save.error = file->error;
                        break;
                    }
                }
                for (File* file : save.files) {
                    if (!save.error.empty() || abandoning) break;
                    if (file->renamed) continue;
                    const std::string temp = file->temp, target = file->target;
                    lock.unlock();
                    const int renamed = ::rename(temp.c_str(), target.c_str());
                    const int error = errno;
                    lock.lock();
                    if (renamed == 0) {
                        file->temp.clear();
                        file->renamed = true;
                        folders.insert(FolderOf(target));
                    } else {
                        file->error = Message(*file, error);
                        save.error = file->error;
                    }
                }
            }
            if (!save.succeeded || !save.error.empty()) {
                save.failed = true;
                for (File* file : save.files)
                    if (!file->renamed && !Kept(*file)) Remove(*file);
            }
            ++nextSave;
            done.notify_all();
        }
    }

    // Syncs in the background, on as many threads as files wait, up to a few; one more thread
    // publishes. Without threads to be had, both are done here. The threads block the signals
    // that remove the temporary files, so that their handler runs on the opening thread.
    void Queue(File& file) {
        std::unique_lock<std::mutex> lock(mutex);
        try {
            queue.push_back(&file);
        } catch (const std::bad_alloc&) {
            Sync(lock, file);
            return;
        }
        const size_t most = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
        {
            const CleanUpSignalsBlocked blocked;
            try {
                if (!publisher.joinable())
                    publisher = std::thread([this] {
                        std::unique_lock<std::mutex> held(mutex);
                        PublishInOrder(held);
                    });
                if (workers.size() < std::min(most, queue.size()))
                    workers.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
            }
        }
        if (workers.empty()) {
            queue.pop_back();
            Sync(lock, file);
            return;
        }
        lock.unlock();
        wake.notify_one();
    }

    // Ends the threads; with `finish`, once every save is published.
    void Stop(bool finish) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (finish && publisher.joinable())
                done.wait(lock, [&] { return nextSave == saves.size(); });
            stopping = true;
            abandoning = !finish;
        }
        wake.notify_all();
        ready.notify_all();
        for (std::thread& worker : workers)
            worker.join();
        workers.clear();
        if (publisher.joinable()) publisher.join();
        std::unique_lock<std::mutex> lock(mutex);
        if (finish) PublishInOrder(lock); // what no thread published: all synced by now
    }
};

namespace {
OutputBatch::State* gBatch = nullptr;

// The save of the open batch this thread runs, if any.
struct RunningSave {
    OutputBatch::State* batch = nullptr;
    size_t save = 0;
};
thread_local RunningSave tRunning;
} // namespace

bool OutputFile::HandOverToBatch() {
    OutputBatch::State* batch = tRunning.batch;
    if (!batch) return false;
    auto file = std::make_unique<OutputBatch::State::File>();
    file->path = path_;
    file->target = target_;
    file->temp = tempPath_;
    file->slot = tempSlot_;
    file->fd = fd_;
    OutputBatch::State::File& handed = *file;
    {
        std::lock_guard<std::mutex> lock(batch->mutex);
        OutputBatch::State::Save& save = batch->saves[tRunning.save];
        for (auto claim = save.claims.rbegin(); claim != save.claims.rend(); ++claim) {
            if (claim->target != target_) continue;
            if (claim->bytes.size() == size_) {
                file->shareable = true;
                file->bytes = std::move(claim->bytes);
            }
            break;
        }
        std::erase_if(save.claims, [&](const auto& claim) { return claim.target == target_; });
        save.files.reserve(save.files.size() + 1);
        batch->files.push_back(std::move(file));
        save.files.push_back(&handed);
    }
    batch->released.notify_all();
    // The batch owns the temporary file from here on.
    fd_ = -1;
    tempPath_.clear();
    tempSlot_ = -1;
    completed_ = true;
    handedOver_ = true;
    batch->Queue(handed);
    return true;
}

OutputBatch::OutputBatch() : state_(std::make_unique<State>()) {
    if (gBatch) throw std::logic_error("An output batch is already open");
    gBatch = state_.get();
}

OutputBatch::~OutputBatch() {
    if (tRunning.batch == state_.get()) tRunning = RunningSave{};
    if (!state_->published) state_->Stop(false);
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (auto& file : state_->files)
        State::Remove(*file);
    state_->Forget();
    gBatch = nullptr;
}

void OutputBatch::BeginSave() {
    if (tRunning.batch == state_.get()) EndSave(false);
    size_t number;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        number = state_->saves.size();
    }
    BeginSave(number);
}

void OutputBatch::BeginSave(size_t number) {
    if (tRunning.batch == state_.get()) EndSave(false);
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->saves.size() <= number) state_->saves.resize(number + 1);
    }
    tRunning = RunningSave{state_.get(), number};
}

void OutputBatch::EndSave(bool succeeded) {
    if (tRunning.batch != state_.get()) return;
    const size_t number = tRunning.save;
    tRunning = RunningSave{};
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        State::Save& save = state_->saves[number];
        save.claims.clear();
        save.ended = true;
        save.succeeded = succeeded;
        // A failed save's files go now, unless a save that has not failed holds them; a sync
        // still running on one of them closes it when done.
        if (!succeeded) {
            save.failed = true;
            for (State::File* file : save.files)
                if (!file->renamed && !state_->Kept(*file)) State::Remove(*file);
        }
    }
    state_->ready.notify_all();
    state_->released.notify_all();
}

std::vector<std::string> OutputBatch::Publish() {
    State& state = *state_;
    if (tRunning.batch == state_.get()) EndSave(false);
    std::vector<std::string> results(state.saves.size());
    if (state.published) return results;
    state.published = true;
    state.Stop(true);

    std::lock_guard<std::mutex> lock(state.mutex);
    for (size_t i = 0; i < state.saves.size(); ++i)
        if (state.saves[i].succeeded) results[i] = state.saves[i].error;
    // What no published save holds goes.
    for (auto& file : state.files)
        State::Remove(*file);
    state.Forget();

    // The renames are durable once their folders are synced, each once.
    for (const std::string& name : state.folders) {
        const int error = SyncFolder(name);
        if (!error) continue;
        for (size_t i = 0; i < state.saves.size(); ++i) {
            if (state.saves[i].failed || !results[i].empty()) continue;
            for (const State::File* file : state.saves[i].files) {
                if (FolderOf(file->target) != name) continue;
                results[i] = State::Message(*file, error);
                break;
            }
        }
    }
    return results;
}

bool OutputBatch::Shares(const std::string& path, std::string_view bytes) {
    State* state = tRunning.batch;
    if (!state) return false;
    const size_t running = tRunning.save;
    std::string target;
    if (FollowLinks(path, target) != 0) return false;
    std::unique_lock<std::mutex> lock(state->mutex);
    State::Save& own = state->saves[running];
    for (;;) {
        // The latest file the batch holds for that target, from another save that has not
        // failed: still to be renamed, or renamed already.
        for (auto file = state->files.rbegin(); file != state->files.rend(); ++file) {
            State::File& candidate = **file;
            if (candidate.target != target || (candidate.temp.empty() && !candidate.renamed))
                continue;
            bool held = false;
            for (size_t i = 0; i < state->saves.size() && !held; ++i) {
                const State::Save& save = state->saves[i];
                held =
                    i != running && !save.failed &&
                    std::find(save.files.begin(), save.files.end(), &candidate) != save.files.end();
            }
            if (!held) continue;
            if (!candidate.shareable || candidate.bytes != bytes) break;
            if (std::find(own.files.begin(), own.files.end(), &candidate) == own.files.end())
                own.files.push_back(&candidate);
            return true;
        }
        // Another save about to write that target: its file is waited for, unless this save
        // holds claims of its own, which another save may be waiting for.
        bool claimed = false;
        for (size_t i = 0; i < state->saves.size() && !claimed; ++i) {
            if (i == running) continue;
            for (const State::Claim& claim : state->saves[i].claims)
                claimed = claimed || claim.target == target;
        }
        if (!claimed || !own.claims.empty()) break;
        state->released.wait(lock);
    }
    own.claims.push_back(State::Claim{target, std::string(bytes)});
    return false;
}

} // namespace tracinor
