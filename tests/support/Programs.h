// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Other programs run by the tests: the real readers and the command-line front end.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "tests/support/TestFiles.h"

namespace tracinor::test_support {

struct ProgramResult {
    int status = -1;    // exit status; -1 when the command could not run or was killed
    int signal = 0;     // the signal the command died by (the shell's status 128 + N), else 0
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
        if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
        else if (result.status > 128 && result.status < 128 + NSIG)
            result.signal = result.status - 128;
    }
    if (!errorFile.empty()) {
        result.errors = ReadFile(errorFile);
        std::filesystem::remove(errorFile);
    }
    return result;
}

// Runs a reader of the saved files as RunProgram does. A reader that dies by a signal (LibreOffice
// may abort at its first start on a fresh machine) is started once more, and the test's log says
// so; a reader that ends by itself, however wrong its answer, is not run again.
inline ProgramResult RunReader(const std::string& command, Errors errors = Errors::Passed) {
    ProgramResult result = RunProgram(command, errors);
    if (result.signal == 0) return result;
    std::cerr << "[ reader ] died by signal " << result.signal << " (" << strsignal(result.signal)
              << "), started once more: " << command << '\n';
    return RunProgram(command, errors);
}

// True when the program is on the path.
inline bool HaveProgram(const std::string& name) {
    return RunProgram("command -v " + name + " >/dev/null 2>&1").status == 0;
}

} // namespace tracinor::test_support
