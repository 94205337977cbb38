// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>

#include <unistd.h>

#include "cli/ExportCommand.h"
#include "platform/Process.h"

int main(int argc, char** argv) {
    tracinor::PrepareProcess(); // standard descriptors, file-size limit, clean-up on signals
    std::vector<std::string> args(argv + 1, argv + argc);
    tracinor::OutputDescriptor standardOutput(STDOUT_FILENO);
    std::ostream out(&standardOutput);
    return tracinor::RunExportCommand(args, out, std::cerr);
}
