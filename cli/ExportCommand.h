#pragma once
// The headless front end: argument handling of tracinor-export, testable without a process.
#include <ostream>
#include <string>
#include <vector>

namespace tracinor {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitRunFailed = 1;
constexpr int kExitUsage = 2;

// Runs one command line (without the program name); normal output to `out`, errors to `err`.
int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace tracinor
