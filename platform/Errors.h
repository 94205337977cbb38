// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <stdexcept>
#include <string>

namespace tracinor {

// Every error of the system carries its own text; the window shows it, the command line prints it.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& text) : std::runtime_error(text) {}
};

// What a file error is about, with the file's path and the system's error number, so that each
// front end words it in its own language.
enum class FileFault {
    Other,             // the text alone says it
    Create,            // "Cannot create file \"<path>\". <reason>"
    CreateNotRegular,  // "Cannot create file \"<path>\". Not a regular file"
    TemporaryInFolder, // "Cannot create a temporary file in the folder \"<path>\". <reason>"
    Write,             // "Cannot write file \"<path>\". <reason>"
};

// A file that cannot be created, written or completed. Its text is English, as the command line
// prints it.
class FileError : public Error {
public:
    explicit FileError(const std::string& text) : Error(text) {}
    // The text of `fault` for `path` (the folder for TemporaryInFolder) and `systemError`.
    FileError(FileFault fault, const std::string& path, int systemError = 0);

    FileFault Fault() const { return fault_; }
    const std::string& Path() const { return path_; }
    int SystemError() const { return systemError_; }

private:
    FileFault fault_ = FileFault::Other;
    std::string path_;
    int systemError_ = 0;
};

// A font that cannot be found, read or measured.
class FontError : public Error {
public:
    using Error::Error;
};

// A picture that cannot be decoded or encoded.
class PictureError : public Error {
public:
    using Error::Error;
};

// A code-page conversion that failed.
class CodePageError : public Error {
public:
    using Error::Error;
};

// The system's text of an errno value ("No such file or directory"), in English whatever the
// process's locale (the window's toolkit sets it from the user's): the texts of this layer are
// English, and the reason reads in the language of the text it ends.
std::string SystemMessage(int error);

// The same text in French, UTF-8 ("Aucun fichier ou dossier de ce type"), for the window, whose
// every word is French: the C library's message under the user's messages locale when it is
// French, else under fr_FR.UTF-8, else under the user's own.
std::string FrenchSystemMessage(int error);

} // namespace tracinor
