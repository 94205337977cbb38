// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The font list kept between runs of the headless front end: the answers the fonts gave a run
// (the installed families, the faces the names resolved to) with the state of every file and
// folder they came from, so that the next run, finding all of them as they were, takes the
// answers without starting fontconfig.
//
// The list is a file of the user's cache folder ($XDG_CACHE_HOME/tracinor/font-list, else
// ~/.cache/tracinor/font-list). It is read only when the file and its folder belong to the user
// and no one else may write in them, and taken only when it is whole (its sum checks) and made
// by the same program with the same libraries and environment (its identity). A list that
// cannot be read or taken is made again; a list that cannot be written is no error: the run
// takes the answers from fontconfig, as without it.
//
// Threading: the functions here touch no shared state; the caller (FontConfiguration.cpp) holds
// the fonts lock.
#include "platform/FontFamilies.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tracinor {
namespace fonts {

// The state of a file or folder, as stat gives it (following a symbolic link). Two stamps are
// equal when the path is, and either it was absent both times or it is the same file, not
// changed since (its change time moves at every write, rename into it and change of mode).
struct FileStamp {
    std::string path;
    bool present = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint32_t mode = 0;
    uint64_t size = 0;
    int64_t modified = 0; // nanoseconds since the epoch
    int64_t changed = 0;  // nanoseconds since the epoch
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& path);

// The face a name (Windows-1252) and bold/italic style resolved to: a face of a font file.
struct KeptFace {
    std::string name;
    unsigned style = 0;
    std::string file;
    int index = 0;
    bool operator==(const KeptFace&) const = default;
};

struct FontList {
    std::string identity;          // the program, its libraries and the environment's folders
    bool rejectBitmaps = false;    // the configuration rejects bitmap faces
    std::vector<FileStamp> stamps; // what the answers came from
    std::vector<FontFamily> families;
    std::vector<KeptFace> faces;
};

// The list as its file holds it, and back; Decoded gives nothing for bytes that are not a whole
// list (a torn or foreign file) or that hold a value no answer can have.
std::string Encoded(const FontList& list);
std::optional<FontList> Decoded(std::string_view bytes);

// The file of the list; empty when the environment names no cache folder (neither an absolute
// XDG_CACHE_HOME nor HOME).
std::string FontListPath();

// The list of the file at `path` when it can be taken: read as the comment above says, of the
// identity given, and every stamp equal to the path's state now.
std::optional<FontList> ReadFontList(const std::string& path, std::string_view identity);

// Writes the list into `path` in one step (a temporary file renamed over it), creating the
// folders it lies in, private to the user; false when that could not be done.
bool WriteFontList(const std::string& path, const FontList& list);

} // namespace fonts
} // namespace tracinor
