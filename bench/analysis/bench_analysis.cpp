#include "analysis/detectability.h"
#include "benchpictures.h"
#include "imaging/picture.h"

#include <benchmark/benchmark.h>

// The whole analysis of a 24-megapixel picture beside one memcpy of its words.

namespace {

struct Fixture
{
    Picture picture = PhotoLike();
    PixelWords target = PixelWords(picture.PixelCount(), 0);
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void Memcpy(benchmark::State& state)
{
    Fixture& f = Shared();
    CopyWordsBaseline(state, f.picture, f.target);
}

void Analyse(benchmark::State& state)
{
    Fixture& f = Shared();
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Detectability result = AnalyseWords(f.picture.Words().data(), f.picture.Width(), f.picture.Height(), threads);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.picture.PixelCount() * sizeof(uint32_t)));
}

} // namespace

// threads 0: one per core, as the window and velbrant-cli run it; 1: a single core.
BENCHMARK(Analyse)->Name("analyse_24MP/velbrant")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Analyse)->Name("analyse_24MP_one_thread/velbrant")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Memcpy)->Name("analyse_24MP/memcpy")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
