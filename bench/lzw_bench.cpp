// Throughput of the picture encoders on 16 MiB of mixed input, next to the system's
// `compress` (ncompress) run on the same bytes.
#include "MixedInput.h"
#include "export/codecs/Encoders.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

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

// `compress -c -b BITS FILE > /dev/null` on the same bytes, timed around the whole command.
void BM_SystemCompress(benchmark::State& state) {
    const ByteStream& input = MixedInput();
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("tracinor-lzw-bench-" + std::to_string(getpid()) + ".bin");
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(input.data()),
                  static_cast<std::streamsize>(input.size()));
    }
    const std::string command =
        "compress -c -b " + std::to_string(state.range(0)) + " '" + file.string() + "' > /dev/null";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const auto stop = std::chrono::steady_clock::now();
        if (status != 0) {
            state.SkipWithError("compress failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    std::filesystem::remove(file);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_SystemCompress)->Arg(12)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond);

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
