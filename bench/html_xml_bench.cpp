// SPDX-License-Identifier: GPL-3.0-or-later
// HTML and XML saves of the longest table, in process: the whole run with the JPEG encoding of
// the logo (HTML) and the bitmap's LZW compression (XML), into memory and into files.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "catalog/TableReports.h"
#include "export/html_xml/HtmlFilter.h"
#include "export/html_xml/XmlFilter.h"

namespace {

using namespace tracinor;

std::filesystem::path Scratch() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() /
                    ("tracinor-html-xml-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

void BM_HtmlSaveTable1(benchmark::State& state) {
    TTableReports reports;
    const std::string file = state.range(0) ? (Scratch() / "table1.htm").string() : "";
    for (auto _ : state) {
        TRpGHTMLDocumentFilter filter(file);
        reports.Export(1, filter);
        benchmark::DoNotOptimize(filter.Document().size());
    }
}
BENCHMARK(BM_HtmlSaveTable1)->ArgName("file")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_XmlSaveTable1(benchmark::State& state) {
    TTableReports reports;
    const std::string file = state.range(0) ? (Scratch() / "table1.xml").string() : "";
    for (auto _ : state) {
        TRpXDocumentFilter filter(file);
        reports.Export(1, filter);
        benchmark::DoNotOptimize(filter.Document().size());
    }
}
BENCHMARK(BM_XmlSaveTable1)->ArgName("file")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(Scratch());
    return 0;
}
