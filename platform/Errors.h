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

// A file that cannot be created, written or completed.
class FileError : public Error {
public:
    using Error::Error;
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

} // namespace tracinor
