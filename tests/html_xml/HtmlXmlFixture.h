// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small fixtures of the HTML and XML filter tests: temporary folders, files, external readers,
// and the filters that record a run or make it fail.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "report_run/ExportFilter.h"
#include "tests/support/FailingFilter.h"
#include "tests/support/Programs.h"
#include "tests/support/RecordingFilter.h"
#include "tests/support/TestFiles.h"

namespace tracinor::testing_html_xml {

namespace fs = std::filesystem;
using test_support::CrLfLines;
using test_support::FailingFilter;
using test_support::FilterCall;
using test_support::FilterCallKind;
using test_support::HaveProgram;
using test_support::ProgramResult;
using test_support::ReadFile;
using test_support::RecordingFilter;
using test_support::RunProgram;
using test_support::RunReader;
using test_support::TempFolder;
using test_support::WriteFile;

// Works in another current folder for the length of a scope.
class CurrentFolder {
public:
    explicit CurrentFolder(const fs::path& path) : previous_(fs::current_path()) {
        fs::current_path(path);
    }
    ~CurrentFolder() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

} // namespace tracinor::testing_html_xml
