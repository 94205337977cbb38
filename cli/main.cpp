#include <iostream>

#include "cli/ExportCommand.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return tracinor::RunExportCommand(args, std::cout, std::cerr);
}
