// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>

#include <unistd.h>

#include "cli/ExportCommand.h"
#include "platform/Process.h"
#include "platform/files/TemporaryFiles.h"

namespace {

// The C++ runtime ends the program when it cannot go on: with no exception under way, when it
// could not even make the exception that says memory ran out (every thread is joined, so
// nothing else brings it here); or with memory that ran out where nothing could catch it (on a
// thread of the batch). That is said as the command says it; the temporary files go in every
// case.
[[noreturn]] void Terminate() {
    bool outOfMemory = true;
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::bad_alloc&) {
        } catch (...) {
            outOfMemory = false;
        }
    }
    if (outOfMemory) {
        static const char kLine[] = "tracinor-export: Out of memory\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
        tracinor::RemoveTemporaryFilesAndExit(1);
    }
    std::abort(); // SIGABRT: its handler removes the temporary files
}

} // namespace

int main(int argc, char** argv) {
    std::set_terminate(Terminate);
    tracinor::PrepareProcess(); // standard descriptors, file-size limit, clean-up on signals
    std::vector<std::string> args(argv + 1, argv + argc);
    tracinor::OutputDescriptor standardOutput(STDOUT_FILENO);
    std::ostream out(&standardOutput);
    return tracinor::RunExportCommand(args, out, std::cerr);
}
