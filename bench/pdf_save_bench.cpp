// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the longest table as PDF in process: the run, the page content with the logo's
// samples compressed and encoded, and the font resources measured from the font file.
#include <benchmark/benchmark.h>

#include "catalog/TableReports.h"
#include "export/pdf/PdfFilter.h"

namespace {

void BM_PdfSaveTable1(benchmark::State& state) {
    tracinor::TTableReports reports;
    size_t bytes = 0;
    for (auto _ : state) {
        tracinor::TRpPDFDocumentFilter filter(""); // the document kept in memory
        reports.Export(1, filter);
        bytes = filter.Document().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PdfSaveTable1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
