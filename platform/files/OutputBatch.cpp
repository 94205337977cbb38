// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/OutputBatch.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include <unistd.h>

#include "platform/files/FileHelpers.h"
#include "platform/files/OutputFile.h"
#include "platform/files/TemporaryFiles.h"

namespace tracinor {

using file_helpers::FolderOf;
using file_helpers::FollowLinks;
using file_helpers::SyncFolder;
using file_helpers::WriteError;

// The batch's state, shared by the opening thread, the threads that run its saves (through
// their handles) and its own threads that sync and publish.
struct OutputBatch::State {
    struct File {
        std::string path;   // as given, for the messages
        std::string target; // with the links followed
        bool shareable = false;
        std::string bytes; // a shareable file's bytes
        // The fields below are guarded by the mutex.
        std::string temp;                    // empty once renamed or removed
        TemporaryFileEntry* entry = nullptr; // the temporary file's name in the clean-up list
        int fd = -1; // open until synced; the worker that syncs it closes it
        bool synced = false;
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
    size_t mostOpen = SIZE_MAX;    // files open at once, waiting for their sync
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
            UnlistTemporaryFile(file->entry);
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

    // Ends a save (the mutex held); false when it had ended already. A failed save's files go
    // now, unless a save that has not failed holds them; a sync still running on one of them
    // closes it when done.
    bool End(size_t number, bool succeeded) {
        Save& save = saves[number];
        if (save.ended) return false;
        save.claims.clear();
        save.ended = true;
        save.succeeded = succeeded;
        if (!succeeded) {
            save.failed = true;
            for (File* file : save.files)
                if (!file->renamed && !Kept(*file)) Remove(*file);
        }
        return true;
    }

    // Renames the files of a save that succeeded (those another save has not renamed already)
    // as one, the mutex held but let go around each call: each but the last keeps its old file
    // aside until the last is in place; when one cannot be renamed, or the batch is given up
    // meanwhile, those renamed before get their old files back and the save fails.
    void RenameAsOne(std::unique_lock<std::mutex>& lock, Save& save) {
        using file_helpers::Placed;
        std::vector<File*> mine;
        for (File* file : save.files)
            if (!file->renamed) mine.push_back(file);
        std::vector<std::pair<File*, Placed>> placed;
        for (size_t i = 0; i < mine.size() && save.error.empty() && !abandoning; ++i) {
            File& file = *mine[i];
            const std::string temp = file.temp, target = file.target;
            lock.unlock();
            Placed how = Placed::kFinal;
            int error = 0;
            if (i + 1 < mine.size())
                error = file_helpers::Place(temp, target, how);
            else if (::rename(temp.c_str(), target.c_str()) != 0)
                error = errno;
            lock.lock();
            if (error) {
                file.error = Message(file, error);
                save.error = file.error;
            } else {
                placed.emplace_back(&file, how);
            }
        }
        const bool whole = placed.size() == mine.size();
        if (!whole && save.error.empty()) save.error = Message(*mine[placed.size()], ECANCELED);
        for (auto done = placed.rbegin(); done != placed.rend(); ++done) {
            File& file = *done->first;
            const std::string temp = file.temp, target = file.target;
            lock.unlock();
            const bool back = !whole && file_helpers::PutBack(temp, target, done->second) == 0;
            if (!back) file_helpers::Keep(temp, done->second);
            lock.lock();
            if (back) continue; // the new file, under its temporary name again
            file.temp.clear();
            file.renamed = true;
            folders.insert(FolderOf(target));
        }
    }

    // Publishes the saves in their order, each once it has ended and its files are synced:
    // renames its files as one (RenameAsOne). A save that failed gives up the files no other
    // save holds.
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
                RenameAsOne(lock, save);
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
    // publishes. Without threads to be had, or with as many files open as the batch may keep,
    // the file is synced here. The threads block the signals that remove the temporary files,
    // so that their handler runs on the opening thread.
    void Queue(File& file) {
        std::unique_lock<std::mutex> lock(mutex);
        const auto open = std::count_if(files.begin(), files.end(),
                                        [](const auto& held) { return held->fd >= 0; });
        if (static_cast<size_t>(open) > mostOpen) {
            Sync(lock, file);
            return;
        }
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

OutputBatch::OutputBatch() : state_(std::make_unique<State>()) {}

OutputBatch::~OutputBatch() {
    if (!state_->published) state_->Stop(false);
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (auto& file : state_->files)
        State::Remove(*file);
    state_->Forget();
}

void OutputBatch::LimitOpenFiles(size_t most) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->mostOpen = most;
}

BatchSave OutputBatch::BeginSave() {
    size_t number;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        number = state_->saves.size();
    }
    return BeginSave(number);
}

BatchSave OutputBatch::BeginSave(size_t number) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->saves.size() <= number) state_->saves.resize(number + 1);
    return BatchSave(state_.get(), number);
}

void OutputBatch::EndSave(const BatchSave& save, bool succeeded) {
    if (save.state_ != state_.get())
        throw std::logic_error("The save belongs to another batch, or to none");
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (!state_->End(save.number_, succeeded)) return;
    }
    state_->ready.notify_all();
    state_->released.notify_all();
}

std::vector<std::string> OutputBatch::Publish() {
    State& state = *state_;
    std::vector<std::string> results(state.saves.size());
    if (state.published) return results;
    state.published = true;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        for (size_t i = 0; i < state.saves.size(); ++i)
            state.End(i, false);
    }
    state.ready.notify_all();
    state.released.notify_all();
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

void BatchSave::HandOver(const HandedFile& handed) const {
    OutputBatch::State& batch = *state_;
    using File = OutputBatch::State::File;
    auto owned = std::make_unique<File>();
    owned->path = handed.path;
    owned->target = handed.target;
    owned->temp = handed.temp;
    owned->entry = handed.entry;
    owned->fd = handed.fd;
    File& file = *owned;
    {
        std::lock_guard<std::mutex> lock(batch.mutex);
        OutputBatch::State::Save& save = batch.saves[number_];
        if (save.ended)
            throw std::logic_error("The file \"" + handed.path + "\" comes after its save ended");
        for (auto claim = save.claims.rbegin(); claim != save.claims.rend(); ++claim) {
            if (claim->target != handed.target) continue;
            if (claim->bytes.size() == handed.size) {
                file.shareable = true;
                file.bytes = std::move(claim->bytes);
            }
            break;
        }
        std::erase_if(save.claims,
                      [&](const auto& claim) { return claim.target == handed.target; });
        save.files.reserve(save.files.size() + 1);
        batch.files.push_back(std::move(owned));
        save.files.push_back(&file);
    }
    batch.released.notify_all();
    batch.Queue(file);
}

std::unique_ptr<OutputFile> BatchSave::OpenFile(const std::string& path) const {
    return std::make_unique<OutputFile>(path, *this);
}

bool BatchSave::Shares(const std::string& path, std::string_view bytes) const {
    OutputBatch::State* state = state_;
    if (!state) return false;
    const size_t running = number_;
    std::string target;
    if (FollowLinks(path, target) != 0) return false;
    std::unique_lock<std::mutex> lock(state->mutex);
    OutputBatch::State::Save& own = state->saves[running];
    if (own.ended) return false;
    for (;;) {
        // The latest file the batch holds for that target, from another save that has not
        // failed: still to be renamed, or renamed already.
        for (auto file = state->files.rbegin(); file != state->files.rend(); ++file) {
            OutputBatch::State::File& candidate = **file;
            if (candidate.target != target || (candidate.temp.empty() && !candidate.renamed))
                continue;
            bool held = false;
            for (size_t i = 0; i < state->saves.size() && !held; ++i) {
                const OutputBatch::State::Save& save = state->saves[i];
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
            for (const OutputBatch::State::Claim& claim : state->saves[i].claims)
                claimed = claimed || claim.target == target;
        }
        if (!claimed || !own.claims.empty()) break;
        state->released.wait(lock);
    }
    own.claims.push_back(OutputBatch::State::Claim{target, std::string(bytes)});
    return false;
}

} // namespace tracinor
