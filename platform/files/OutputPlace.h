// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the files of a save are written, as the caller of the save decides: lone files, each of
// which replaces its target itself, or the files of one save of a batch
// (platform/files/OutputBatch.h), which the batch syncs and renames with the other files of that
// save. A filter opens every file of its save through the place it is handed, and never knows which
// kind it is.
//
// Threads: a place may be used from any thread; one save's files are opened on one thread.
#include <memory>
#include <string>
#include <string_view>

namespace tracinor {

class OutputFile;

class OutputPlace {
public:
    virtual ~OutputPlace() = default;

    // A new file for `path`, whose temporary twin is created now (raises FileError as
    // OutputFile's constructor does) and which reaches its target once committed.
    virtual std::unique_ptr<OutputFile> OpenFile(const std::string& path) const = 0;

    // For a file whose bytes are all known before it is written (a picture several documents
    // show): true when the place already holds the very same bytes for the same target, from
    // another save, which this save then shares: the caller writes nothing. False by default.
    virtual bool Shares(const std::string& path, std::string_view bytes) const;
};

// Lone files: each replaces its target when committed.
const OutputPlace& LoneFiles();

} // namespace tracinor
