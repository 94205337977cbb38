#include <iostream>

#include <unistd.h>

#include "cli/ExportCommand.h"
#include "platform/TemporaryFiles.h"

int main(int argc, char** argv) {
    // An interrupted save leaves no temporary file behind.
    tracinor::RemoveTemporaryFilesOnSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    tracinor::OutputDescriptor standardOutput(STDOUT_FILENO);
    std::ostream out(&standardOutput);
    return tracinor::RunExportCommand(args, out, std::cerr);
}
