#pragma once
// Other programs run by the tests: the real readers and the command-line front end.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace tracinor::test_support {

struct ProgramResult {
    int status = -1;    // exit status; -1 when the command could not run or was killed
    std::string output; // what it wrote on standard output
};

// Runs a shell command and captures its standard output; standard error goes where the command
// sends it (append " 2>&1" to capture it too).
inline ProgramResult RunProgram(const std::string& command) {
    ProgramResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 65536> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// True when the program is on the path.
inline bool HaveProgram(const std::string& name) {
    return RunProgram("command -v " + name + " >/dev/null 2>&1").status == 0;
}

} // namespace tracinor::test_support
