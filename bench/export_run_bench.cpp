// SPDX-License-Identifier: GPL-3.0-or-later
// A whole export run of the longest table into a filter that does nothing: the cost of the
// report layer itself (layout, word wrap, measurements, calls).
#include <benchmark/benchmark.h>

#include "catalog/TableReports.h"

namespace {

class NullFilter : public tracinor::TRpExportFilter {
public:
    NullFilter() : TRpExportFilter("") {}
};

void BM_ExportRunTable1(benchmark::State& state) {
    tracinor::TTableReports reports;
    for (auto _ : state) {
        NullFilter filter;
        reports.Export(1, filter);
        benchmark::DoNotOptimize(filter.Active());
    }
}
BENCHMARK(BM_ExportRunTable1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
