// Throughput of the picture encoders on 16 MiB of mixed input, next to the system's
// `compress` (ncompress) run on the same bytes.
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

constexpr size_t kInputSize = size_t{16} << 20;

// Segments of 4 to 260 KiB taken in turn from text-like lines, picture-like rows (gradients,
// flat areas, repeated scan lines) and random bytes; the same bytes on every run.
const ByteStream& MixedInput() {
    static const ByteStream input = [] {
        std::mt19937 rng(20240611);
        ByteStream v;
        v.reserve(kInputSize);
        static const char* const words[] = {"Intervalle PR ", "QRS ",          "ms ",
                                            "120 ",           "0,08\r\n",      "Onde P ",
                                            "\xE2ge ",        "fr\xE9quence ", "norme "};
        unsigned kind = 0;
        while (v.size() < kInputSize) {
            const size_t length = 4096 + rng() % (256 * 1024);
            const size_t end = std::min(kInputSize, v.size() + length);
            switch (kind++ % 3) {
            case 0:
                while (v.size() < end) {
                    const std::string w = words[rng() % std::size(words)];
                    v.insert(v.end(), w.begin(), w.end());
                }
                break;
            case 1: {
                const unsigned width = 200 + rng() % 600;
                ByteStream row;
                for (unsigned y = 0; v.size() < end; ++y) {
                    if (y % 4 == 0) { // a new scan line every fourth row
                        row.clear();
                        const uint8_t flat = static_cast<uint8_t>(rng());
                        for (unsigned x = 0; x < width; ++x) {
                            const bool gradient = x < width / 2;
                            row.push_back(gradient ? static_cast<uint8_t>(x * 255 / width) : flat);
                            row.push_back(gradient ? static_cast<uint8_t>(y) : flat);
                            row.push_back(static_cast<uint8_t>(gradient ? 128 + rng() % 4 : flat));
                        }
                    }
                    v.insert(v.end(), row.begin(), row.end());
                }
                break;
            }
            default:
                while (v.size() < end)
                    v.push_back(static_cast<uint8_t>(rng()));
                break;
            }
            v.resize(end);
        }
        return v;
    }();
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
