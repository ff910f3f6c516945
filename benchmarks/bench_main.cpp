// stonestomp-bench: measures the floor (one full-screen opaque box) first, then every benchmark.
#include <cstdio>
#include <benchmark/benchmark.h>
#include "benchmarks/bench_support.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Before any benchmark starts its own kit: the floor needs a kit of its own.
    std::fprintf(stderr, "floor: one full-screen opaque box costs %.1f us\n", FullScreenBoxMicros());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
