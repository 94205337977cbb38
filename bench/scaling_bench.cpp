// SPDX-License-Identifier: GPL-3.0-or-later
// Every format saving a synthetic table of 1,000 to 30,000 rows into a file: the time of one
// whole save, and the bytes it writes. The saves run in a scratch folder of their own, since the
// HTML saves write their picture into the current folder.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <map>

#include "ScalingTable.h"

namespace {

using namespace tracinor;

const bench::SyntheticTable& TableOf(int rows) {
    static std::map<int, bench::SyntheticTable> tables;
    auto it = tables.find(rows);
    if (it == tables.end()) it = tables.emplace(rows, bench::SyntheticTable(rows)).first;
    return it->second;
}

void BM_SaveRows(benchmark::State& state, const std::string& extension) {
    const bench::SyntheticTable& table = TableOf(static_cast<int>(state.range(0)));
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("tracinor-scaling-" + std::to_string(getpid()) + "." + extension);
    uintmax_t bytes = 0;
    for (auto _ : state)
        bytes = bench::SaveRows(table, extension, path);
    std::filesystem::remove(path);
    state.counters["bytes"] = static_cast<double>(bytes);
}

const bool registered = [] {
    for (const char* extension : bench::kFormats) {
        benchmark::RegisterBenchmark((std::string("BM_SaveRows/") + extension).c_str(), BM_SaveRows,
                                     std::string(extension))
            ->ArgName("rows")
            ->Arg(1000)
            ->Arg(3000)
            ->Arg(10000)
            ->Arg(30000)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
    }
    return true;
}();

} // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path home = fs::current_path();
    const fs::path scratch =
        fs::temp_directory_path() / ("tracinor-scaling-" + std::to_string(getpid()));
    fs::create_directory(scratch);
    fs::current_path(scratch);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::current_path(home);
    fs::remove_all(scratch);
    return 0;
}
