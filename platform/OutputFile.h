#pragma once
// The one way an output file is written: into a temporary file beside the target, renamed over
// the target only when complete. An error, or destruction before the rename, removes the
// temporary file and leaves an existing target untouched.
//
// The target is the file the path names with its symbolic links followed: a link stays a link
// and the file it points to gets the new content. A replaced file keeps its permission bits,
// and its owner and group where the process may set them. The temporary file is named
// ".tracinor-XXXXXX" in the target's folder, whatever the length of the target's name; once
// RemoveTemporaryFilesOnSignals() has run, an interrupt, termination or hang-up signal removes
// the temporary files still open before the process ends.
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tracinor {

class OutputFile {
public:
    // Creates the temporary file in the target's folder. Raises FileError
    // "Cannot create file \"<path>\". <reason>" when that is impossible, when the target is a
    // folder or not a regular file, and when the target exists and the process may not write it.
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Raises FileError "Cannot write file \"<path>\". <reason>" on a write error; the file is
    // then given up, and every later call raises that same error.
    void Write(const void* data, size_t size);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    uint64_t Size() const { return size_; } // bytes written so far

    // First step of the commit: writes what is buffered, syncs the temporary file to the disk and
    // closes it. The target is still untouched. Does nothing when already done. Within a save
    // of an open OutputBatch the file is written out and handed to the batch, which syncs it.
    void Complete();
    // Second step: renames the completed temporary file over the target, then syncs the folder
    // so that the new name is durable. Completes the file first when that is not done yet.
    // A file handed to a batch is renamed by the batch's Publish.
    void Replace();
    // Both steps. Raises FileError on failure; when the rename failed or did not happen, the
    // target is unchanged and the temporary file removed.
    void Commit() { Replace(); }
    // Gives up: removes the temporary file (also done by the destructor).
    void Abandon();

    const std::string& Path() const { return path_; }     // as given
    const std::string& Target() const { return target_; } // with the links followed
    bool Completed() const { return completed_; }
    bool Committed() const { return committed_; }

private:
    [[noreturn]] void Fail(int error);
    void Flush();
    bool HandOverToBatch();

    std::string path_;
    std::string target_;
    std::string tempPath_;
    int tempSlot_ = -1; // the temporary file's entry in the signal clean-up list
    int fd_ = -1;
    std::string buffer_;
    std::string failure_; // the first error, raised again by every later call
    uint64_t size_ = 0;
    bool completed_ = false;
    bool committed_ = false;
    bool handedOver_ = false; // to the open batch, which renames it
};

// Several saves run one after the other whose files are synced and renamed in the background:
// the command line's save of every table. While a batch is open, a file completed within one
// of its saves is handed to the batch, which syncs it on a thread of its own while the next
// files are made; each save that ended with success is published in turn, its files renamed
// once all of them are synced, and Publish waits for the last and syncs the folders once.
// Every guarantee of a single save holds: each target keeps its old bytes or gets all of its
// new ones; a save's files are all synced before any of them is renamed, and the first that
// cannot be renamed ends the save's renames; a failed save, a file that cannot be synced and
// a batch closed without Publish leave no temporary file (a signal removes them as well), and
// the files of a save not yet published stay as they were; modes, owners and links are kept
// as the output file keeps them. One batch at a time, opened and published on one thread; its
// saves may run on several threads at once, each save on one thread.
class OutputBatch {
public:
    OutputBatch();  // raises std::logic_error when another batch is open
    ~OutputBatch(); // gives up every file not yet published
    OutputBatch(const OutputBatch&) = delete;
    OutputBatch& operator=(const OutputBatch&) = delete;

    // The files completed on this thread between the two calls belong to one save; once it
    // ended with success it is published. A save that ended without success gives its files up
    // (those another save shares stay). BeginSave() opens the save that follows the last one
    // begun; BeginSave(number) the save of that number (from 0), for saves that run on several
    // threads at once: they are published in the order of their numbers, and every number up
    // to the highest is to be begun and ended before Publish.
    void BeginSave();
    void BeginSave(size_t number);
    void EndSave(bool succeeded);

    // Waits until every save is published or given up, then syncs the folders. For each save,
    // in order: the error that kept a save that succeeded from being published ("Cannot write
    // file \"<path>\". <reason>"), empty otherwise (a failed save's error is the caller's).
    // Once only.
    std::vector<std::string> Publish();

    // For a file whose bytes are all known before it is written (a picture that several
    // documents show): true when the open batch already holds the very same bytes for the same
    // target, from another save that has not failed. The running save then shares that file
    // and the caller writes nothing. While another save is about to write that target, waits
    // for its file (unless the running save is about to write files of its own). False, and
    // nothing shared, when no save of a batch is open on this thread.
    static bool Shares(const std::string& path, std::string_view bytes);

    struct State;

private:
    std::unique_ptr<State> state_;
};

// While it lives, the calling thread takes none of the signals that remove the temporary files
// (SIGINT, SIGTERM, SIGHUP): they wait, or reach a thread that takes them. A thread started
// meanwhile inherits the block.
class CleanUpSignalsBlocked {
public:
    CleanUpSignalsBlocked();
    ~CleanUpSignalsBlocked();
    CleanUpSignalsBlocked(const CleanUpSignalsBlocked&) = delete;
    CleanUpSignalsBlocked& operator=(const CleanUpSignalsBlocked&) = delete;

private:
    sigset_t previous_;
};

// Installs the handlers of SIGINT, SIGTERM and SIGHUP that remove every open output file's
// temporary file and then end the process by the signal's default action. A signal the process
// ignores stays ignored. Safe to call more than once.
void RemoveTemporaryFilesOnSignals();

} // namespace tracinor
