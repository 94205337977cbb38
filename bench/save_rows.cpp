// SPDX-License-Identifier: GPL-3.0-or-later
// save_rows FORMAT ROWS FILE: one save of the synthetic table of ROWS rows in FORMAT ("csv" ...
// "xml") into FILE, as the scaling benchmark makes it; prints the bytes written and the peak
// resident memory of the process (VmHWM), for measuring memory against the number of rows.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

#include "ScalingTable.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: save_rows FORMAT ROWS FILE\n");
        return 2;
    }
    try {
        const tracinor::bench::SyntheticTable table(std::atoi(argv[2]));
        const uintmax_t bytes = tracinor::bench::SaveRows(table, argv[1], argv[3]);
        std::string line, peak = "?";
        std::ifstream status("/proc/self/status");
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0) peak = line.substr(6);
        std::printf("%s %s rows: %ju bytes, peak resident%s\n", argv[1], argv[2], bytes,
                    peak.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
