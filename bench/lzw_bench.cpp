// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of the picture encoders on 16 MiB of mixed input, in memory. (The whole-process
// comparison with `compress` is `lzw_encode_file` against it on the file `make_mixed_input`
// writes.)
#include "MixedInput.h"
#include "export/codecs/Encoders.h"

#include <benchmark/benchmark.h>

namespace {

using tracinor::ByteStream;

const ByteStream& MixedInput() {
    static const ByteStream input = tracinor::bench::MixedBytes();
    return input;
}

void BM_LzwEncode(benchmark::State& state) {
    const ByteStream& input = MixedInput();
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
BENCHMARK(BM_LzwEncode)->Unit(benchmark::kMillisecond);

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
