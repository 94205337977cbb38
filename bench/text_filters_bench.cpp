// SPDX-License-Identifier: GPL-3.0-or-later
// Each text-item filter on the longest table, in process: the calls of one export run of
// table 1 replayed into a fresh filter writing a real file, and the whole run with the filter.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "catalog/TableReports.h"
#include "export/text/TextFilters.h"

namespace {

using namespace tracinor;

// Times the text-item filters in two ways: on their own, fed with a recorded list of calls, and
// inside a complete export run of table 1. Recorder stands in for a filter during one run and
// stores each page or text call as a Call; Calls keeps that list, and BM_Replay plays it into a
// fresh filter at every iteration. BM_ExportRun lets the reports drive the filter directly. Both
// write to a file under the temporary folder and remove it after the last iteration.
struct Call {
    enum Kind { kEndPage, kNewPage, kText } kind;
    double x = 0, y = 0;
    TRpFont font;
    TAlignment alignment = taLeftJustify;
    std::string text;
};

// The page and text calls of one run of table 1 (the only calls these filters act on).
class Recorder : public TRpExportFilter {
public:
    explicit Recorder(bool streaming) : TRpExportFilter(""), streaming_(streaming) {}
    // Gives the answer of the filter to be replayed, so that a run which asks gets the same one
    // from the recorder.
    bool GetStreaming() const override { return streaming_; }
    void EndPage() override { calls.push_back(Call{Call::kEndPage, 0, 0, {}, taLeftJustify, {}}); }
    void NewPage() override { calls.push_back(Call{Call::kNewPage, 0, 0, {}, taLeftJustify, {}}); }
    // The colour is dropped here, so the replay has to supply one of its own.
    void TextOut(double x, double y, const TRpFont& font, TColor, TAlignment alignment,
                 const std::string& text) override {
        calls.push_back({Call::kText, x, y, font, alignment, text});
    }
    std::vector<Call> calls;

private:
    bool streaming_;
};

// One recording for each streaming answer, made on first use and kept until the process ends, so
// callers may hold the reference. An empty list means not yet recorded.
const std::vector<Call>& Calls(bool streaming) {
    static std::vector<Call> paged, streamed;
    std::vector<Call>& calls = streaming ? streamed : paged;
    if (calls.empty()) {
        TTableReports reports;
        Recorder recorder(streaming);
        reports.Export(1, recorder);
        calls = recorder.calls;
    }
    return calls;
}

// The process id keeps two benchmark processes apart: "csv" in process 1234 gives
// tracinor-bench-1234.csv.
std::string OutputPath(const char* ext) {
    return (std::filesystem::temp_directory_path() /
            (std::string("tracinor-bench-") + std::to_string(getpid()) + "." + ext))
        .string();
}

template <class Filter> void BM_Replay(benchmark::State& state, const char* ext) {
    // A throwaway filter is asked for its streaming answer, to choose the matching recording. This
    // happens before the loop, so the recording run is not timed.
    const std::vector<Call>& calls = Calls(Filter("").GetStreaming());
    const std::string path = OutputPath(ext);
    const TRpFont font;
    for (auto _ : state) {
        Filter filter(path);
        // Recorder does not store Start and Finish, so the replay makes these two calls itself
        // around the list.
        filter.Start(2100, 2970, font);
        for (const Call& call : calls) {
            switch (call.kind) {
            case Call::kEndPage:
                filter.EndPage();
                break;
            case Call::kNewPage:
                filter.NewPage();
                break;
            case Call::kText:
                filter.TextOut(call.x, call.y, call.font, clWhite, call.alignment, call.text);
                break;
            }
        }
        filter.Finish();
    }
    std::filesystem::remove(path);
}

// The reports object is built once, outside the timing; construction and destruction of the filter
// are timed.
template <class Filter> void BM_ExportRun(benchmark::State& state, const char* ext) {
    TTableReports reports;
    const std::string path = OutputPath(ext);
    for (auto _ : state) {
        Filter filter(path);
        reports.Export(1, filter);
    }
    std::filesystem::remove(path);
}

// BENCHMARK takes a function of the state alone, so these wrappers fix the filter and the
// extension.
void BM_CsvReplay(benchmark::State& state) {
    BM_Replay<TRpCommaSeparatedFilter>(state, "csv");
}
void BM_TextReplay(benchmark::State& state) {
    BM_Replay<TRpAsciiExportFilter>(state, "txt");
}
void BM_RtfReplay(benchmark::State& state) {
    BM_Replay<TRpRTFExportFilter>(state, "rtf");
}
void BM_XlsReplay(benchmark::State& state) {
    BM_Replay<TRpXLSFilter>(state, "xls");
}
void BM_CsvExportRun(benchmark::State& state) {
    BM_ExportRun<TRpCommaSeparatedFilter>(state, "csv");
}
void BM_TextExportRun(benchmark::State& state) {
    BM_ExportRun<TRpAsciiExportFilter>(state, "txt");
}
void BM_RtfExportRun(benchmark::State& state) {
    BM_ExportRun<TRpRTFExportFilter>(state, "rtf");
}
void BM_XlsExportRun(benchmark::State& state) {
    BM_ExportRun<TRpXLSFilter>(state, "xls");
}
BENCHMARK(BM_CsvReplay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextReplay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RtfReplay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XlsReplay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CsvExportRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextExportRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RtfExportRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XlsExportRun)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
