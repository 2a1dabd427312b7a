#include <benchmark/benchmark.h>

// The picture benchmarks need no Qt application object: picture files are read and written without one.
BENCHMARK_MAIN();
