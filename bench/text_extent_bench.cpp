// SPDX-License-Identifier: GPL-3.0-or-later
// Text measurement as the word wrap and the document filters use it: one label line after the
// face and the size are cached.
#include "platform/fonts/Fonts.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string kFace = "Arial";
const std::string kLine = "Amplitude de l' onde R en D1";

void BM_TextExtent(benchmark::State& state) {
    benchmark::DoNotOptimize(tracinor::fonts::TextExtent(kFace, 9, 0, kLine)); // warm-up
    for (auto _ : state)
        benchmark::DoNotOptimize(tracinor::fonts::TextExtent(kFace, 9, 0, kLine));
}
BENCHMARK(BM_TextExtent);

void BM_TextHeight(benchmark::State& state) {
    benchmark::DoNotOptimize(tracinor::fonts::TextHeight(kFace, 9, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(tracinor::fonts::TextHeight(kFace, 9, 0));
}
BENCHMARK(BM_TextHeight);

// Two faces in turn, as a page with bold titles and regular cells measures them.
void BM_TextExtentAlternatingStyles(benchmark::State& state) {
    benchmark::DoNotOptimize(tracinor::fonts::TextExtent(kFace, 9, tracinor::fsBold, kLine));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tracinor::fonts::TextExtent(kFace, 9, 0, kLine));
        benchmark::DoNotOptimize(tracinor::fonts::TextExtent(kFace, 9, tracinor::fsBold, kLine));
    }
}
BENCHMARK(BM_TextExtentAlternatingStyles);

} // namespace

BENCHMARK_MAIN();
