// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Several saves whose files are synced and renamed in the background: the command line's save
// of every table. The command that opens the batch begins each save, which gives it the save's
// handle (BatchSave), and passes that handle down to the save's filter, sink and output files
// (platform/files/OutputFile.h): a file made for a save of the batch is handed to the batch once
// complete, and the batch syncs it on a thread of its own while the next files are made; each
// save that ended with success is published in turn, its files renamed once all of them are
// synced, and Publish waits for the last and syncs the folders once.
//
// Every guarantee of a single save holds: each target keeps its old bytes or gets all of its
// new ones; a save's files are all synced before any of them is renamed, and renamed as one:
// the first that cannot be renamed ends the save's renames and gives the files renamed before
// it their old files back (platform/files/OutputFile.h, CommitTogether); a failed save, a file that
// cannot be synced and a batch closed without Publish leave no temporary file (a signal removes
// them as well), and the files of a save not yet published stay as they were; modes, owners,
// ACLs, user attributes and links are kept as the output file keeps them.
//
// Threads: the batch is opened, published and closed on one thread, the opening thread, which
// also runs the signals' clean-up (platform/files/TemporaryFiles.h); its saves may run on several
// threads at once, each save on one thread. Batches are independent of each other: several may
// be open at once, and a thread may run saves of several.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/OutputPlace.h"

namespace tracinor {

class BatchSave;
class OutputFile;
struct TemporaryFileEntry;

class OutputBatch {
public:
    OutputBatch();
    ~OutputBatch(); // gives up every file not yet published
    OutputBatch(const OutputBatch&) = delete;
    OutputBatch& operator=(const OutputBatch&) = delete;

    // Begins a save and returns its handle, valid while the batch lives. BeginSave() begins the
    // save that follows the last one begun; BeginSave(number) the save of that number (from 0),
    // for saves that run on several threads at once: they are published in the order of their
    // numbers, and every number up to the highest is to be begun and ended before Publish.
    BatchSave BeginSave();
    BatchSave BeginSave(size_t number);
    // Ends the save, on the thread that ran it: once it ended with success it is published. A
    // save that ended without success gives its files up (those another save shares stay).
    // Nothing for a save already ended; std::logic_error for a save of another batch.
    void EndSave(const BatchSave& save, bool succeeded);

    // The most files, complete and waiting for their sync, that the batch keeps open at once
    // (unlimited by default); a file handed over beyond that is synced at once on the thread of
    // its save. For a process short of descriptors. Called before the first save.
    void LimitOpenFiles(size_t most);

    // Waits until every save is published or given up, then syncs the folders; a save begun
    // but not ended is ended without success first. For each save, in order: the error that
    // kept a save that succeeded from being published ("Cannot write file \"<path>\".
    // <reason>"), empty otherwise (a failed save's error is the caller's). Once only.
    std::vector<std::string> Publish();

    struct State;

private:
    std::unique_ptr<State> state_;
};

// The handle of one save of a batch, a small value passed from the command that runs the save
// down to every object that writes its files. The default handle is a lone save, of no batch:
// its files replace their targets themselves and it shares nothing.
class BatchSave : public OutputPlace {
public:
    BatchSave() = default;

    bool InBatch() const { return state_ != nullptr; }

    // A file of this save (OutputFile(path, save)); for the default handle, a lone file.
    std::unique_ptr<OutputFile> OpenFile(const std::string& path) const override;

    // For a file whose bytes are all known before it is written (a picture that several
    // documents show): true when the batch already holds the very same bytes for the same
    // target, from another save that has not failed. This save then shares that file and the
    // caller writes nothing. While another save is about to write that target, waits for its
    // file (unless this save is about to write files of its own). False, and nothing shared, for
    // a lone save and for a save that has ended.
    bool Shares(const std::string& path, std::string_view bytes) const override;

private:
    friend class OutputBatch;
    friend class OutputFile;

    // What a completed output file hands to the batch, which owns the temporary file from then
    // on: its descriptor (written out, not yet synced), its name and its entry in the clean-up
    // list.
    struct HandedFile {
        const std::string& path;
        const std::string& target;
        const std::string& temp;
        TemporaryFileEntry* entry;
        int fd;
        uint64_t size;
    };
    // Raises std::logic_error, the file still the caller's, when the save has ended.
    void HandOver(const HandedFile& file) const;

    BatchSave(OutputBatch::State* state, size_t number) : state_(state), number_(number) {}

    OutputBatch::State* state_ = nullptr;
    size_t number_ = 0;
};

} // namespace tracinor
