// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Other programs run by the tests: the real readers and the command-line front end.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/TestFiles.h"

namespace tracinor::test_support {

struct ProgramResult {
    int status = -1;    // exit status; -1 when the command could not run or was killed
    std::string output; // what it wrote on standard output
    std::string errors; // what it wrote on standard error, when kept apart
};

// Where a command's standard error goes: where the test's own goes, into the output, or apart.
enum class Errors { Passed, Joined, Apart };

// Runs a shell command and captures its standard output, and its standard error as asked.
inline ProgramResult RunProgram(const std::string& command, Errors errors = Errors::Passed) {
    ProgramResult result;
    std::string line = command;
    std::string errorFile;
    if (errors == Errors::Joined) line = "{ " + command + "; } 2>&1";
    if (errors == Errors::Apart) {
        errorFile = (std::filesystem::temp_directory_path() / "tracinor-errors-XXXXXX").string();
        const int descriptor = mkstemp(errorFile.data());
        if (descriptor < 0) return result;
        close(descriptor);
        line = "{ " + command + "; } 2>'" + errorFile + "'";
    }
    if (FILE* pipe = popen(line.c_str(), "r")) {
        std::array<char, 65536> buffer;
        size_t n;
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            result.output.append(buffer.data(), n);
        const int status = pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (!errorFile.empty()) {
        result.errors = ReadFile(errorFile);
        std::filesystem::remove(errorFile);
    }
    return result;
}

// True when the program is on the path.
inline bool HaveProgram(const std::string& name) {
    return RunProgram("command -v " + name + " >/dev/null 2>&1").status == 0;
}

} // namespace tracinor::test_support
