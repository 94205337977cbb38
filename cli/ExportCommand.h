// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The headless front end: argument handling of tracinor-export, testable without a process.
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace tracinor {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitRunFailed = 1;
constexpr int kExitUsage = 2;

// Runs one command line (without the program name); normal output to `out`, errors to `err`.
// Output that cannot be written is a failed run. When `out` writes through an
// OutputDescriptor, the error message gives the system's reason.
int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// A stream buffer that writes to a file descriptor and keeps the reason of its first failed
// write (the program's standard output).
class OutputDescriptor : public std::streambuf {
public:
    // A standard descriptor closed when the program started fails every write with EBADF.
    explicit OutputDescriptor(int fd);
    ~OutputDescriptor() override { sync(); }
    int Error() const { return error_; } // errno of the first failed write, 0 when none

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool Drain();
    int fd_;
    bool closed_;
    int error_ = 0;
    char buffer_[8192];
};

} // namespace tracinor
