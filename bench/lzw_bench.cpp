// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of the picture encoders on 16 MiB of mixed input, in memory, and of the LZW encoder
// on the text of the four tables' PDF documents, also once on a thread of its own, which makes
// its table. (The whole-process comparison with `compress` is `lzw_encode_file` against it on
// the file `make_mixed_input` writes.)
#include "MixedInput.h"
#include "catalog/TableCatalog.h"
#include "catalog/TableReports.h"
#include "export/codecs/Encoders.h"
#include "export/pdf/PdfFilter.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace {

using tracinor::ByteStream;

const ByteStream& MixedInput() {
    static const ByteStream input = tracinor::bench::MixedBytes();
    return input;
}

// Encodes `input` at each iteration: the bytes encoded a second, and the output's size against
// the input's.
void Encode(benchmark::State& state, const ByteStream& input) {
    ByteStream output;
    for (auto _ : state) {
        output.clear();
        tracinor::LzwEncode(input, output);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.counters["ratio"] =
        static_cast<double>(output.size()) / static_cast<double>(input.size());
}

void BM_LzwEncode(benchmark::State& state) {
    Encode(state, MixedInput());
}
BENCHMARK(BM_LzwEncode)->Unit(benchmark::kMillisecond);

// The four tables saved as PDF, one document after the other: page content text.
const ByteStream& PdfText() {
    static const ByteStream text = [] {
        ByteStream bytes;
        tracinor::TTableReports reports;
        for (const tracinor::TableDescriptor& table : tracinor::TableDescriptors()) {
            tracinor::TRpPDFDocumentFilter filter(""); // the document kept in memory
            reports.Export(table.Number, filter);
            bytes.insert(bytes.end(), filter.Document().begin(), filter.Document().end());
        }
        return bytes;
    }();
    return text;
}

void BM_LzwEncodePdfText(benchmark::State& state) {
    Encode(state, PdfText());
}
BENCHMARK(BM_LzwEncodePdfText)->Unit(benchmark::kMicrosecond);

void BM_LzwEncodePdfTextOnANewThread(benchmark::State& state) {
    const ByteStream& input = PdfText();
    ByteStream output;
    for (auto _ : state) {
        std::thread([&] {
            output.clear();
            tracinor::LzwEncode(input, output);
        }).join();
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_LzwEncodePdfTextOnANewThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Ascii85Encode(benchmark::State& state) {
    const ByteStream& input = MixedInput();
    ByteStream output;
    for (auto _ : state) {
        tracinor::Ascii85Encode(input, output);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_Ascii85Encode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
