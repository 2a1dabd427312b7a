#include "benchpictures.h"
#include "imaging/picture.h"
#include "photopictures.h"
#include "stegano/commands.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>

// Adaptive beside Random X on a 12-megapixel photo, the message a tenth of Random X's largest; each beside a memcpy
// of the same picture.

namespace {

KeyMaterial AdaptiveBenchKey()
{
    KeyMaterial key{};
    std::mt19937 random(23);
    for (uint8_t& b : key)
        b = static_cast<uint8_t>(random());
    return key;
}

// The top left 4000 x 3000 of the photo mosaic; the synthetic photo when the samples are missing.
Picture Photo12MP()
{
    const Picture mosaic = PhotoMosaic();
    if (mosaic.IsEmpty())
        return PhotoLike(4000, 3000);
    Picture picture(4000, 3000);
    for (int32_t y = 0; y < 3000; ++y)
        std::copy(mosaic.ScanLine(y), mosaic.ScanLine(y) + 4000, picture.ScanLine(y));
    return picture;
}

struct AdaptiveFixture
{
    Picture photo = Photo12MP();
    PixelWords target = PixelWords(photo.PixelCount(), 0);
    KeyMaterial key = AdaptiveBenchKey();
    std::string message;
    Picture adaptive;
    Picture randomX;

    AdaptiveFixture()
    {
        std::mt19937 random(10);
        message.resize(static_cast<std::size_t>(LargestMessage(4000, 3000, SteganoMethod::RandomX) / 10));
        for (char& c : message)
            c = static_cast<char>(random());
        adaptive = InsertCommand(photo, message, 0, SteganoMethod::Adaptive, key).picture;
        randomX = InsertCommand(photo, message, 0, SteganoMethod::RandomX, key).picture;
    }
};

AdaptiveFixture& Shared()
{
    static AdaptiveFixture fixture;
    return fixture;
}

void Insert(benchmark::State& state, SteganoMethod method)
{
    AdaptiveFixture& f = Shared();
    for (auto _ : state) {
        InsertOutcome outcome = InsertCommand(f.photo, f.message, 0, method, f.key);
        if (!outcome.ok)
            state.SkipWithError("insert refused");
        benchmark::DoNotOptimize(outcome.picture.Words().data());
    }
}

void Extract(benchmark::State& state, SteganoMethod method)
{
    AdaptiveFixture& f = Shared();
    const Picture& picture = method == SteganoMethod::Adaptive ? f.adaptive : f.randomX;
    for (auto _ : state) {
        ExtractAttempt attempt = ExtractWithMethod(picture, method, f.key);
        if (attempt.text != f.message)
            state.SkipWithError("the message did not come back");
        benchmark::DoNotOptimize(attempt.text.data());
    }
}

void Memcpy(benchmark::State& state)
{
    AdaptiveFixture& f = Shared();
    CopyWordsBaseline(state, f.photo, f.target);
}

} // namespace

BENCHMARK_CAPTURE(Insert, adaptive, SteganoMethod::Adaptive)
    ->Name("adaptive_insert_12MP_photo/velbrant")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Insert, randomx, SteganoMethod::RandomX)
    ->Name("adaptive_insert_12MP_photo/randomx")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Memcpy)->Name("adaptive_insert_12MP_photo/memcpy")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Extract, adaptive, SteganoMethod::Adaptive)
    ->Name("adaptive_extract_12MP_photo/velbrant")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Extract, randomx, SteganoMethod::RandomX)
    ->Name("adaptive_extract_12MP_photo/randomx")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Memcpy)->Name("adaptive_extract_12MP_photo/memcpy")->Unit(benchmark::kMillisecond)->UseRealTime();
