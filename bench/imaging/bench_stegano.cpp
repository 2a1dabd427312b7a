#include "benchpictures.h"
#include "imaging/covert.h"
#include "imaging/picture.h"
#include "stegano/commands.h"
#include "stegano/stegano.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>

// Each case beside one memcpy of the same picture (24 megapixels unless the name says otherwise) into a buffer
// allocated once.

namespace {

KeyMaterial BenchKey()
{
    KeyMaterial key{};
    std::mt19937 random(64);
    for (uint8_t& b : key)
        b = static_cast<uint8_t>(random());
    return key;
}

struct Fixture
{
    Picture picture = PhotoLike();
    PixelWords target = PixelWords(picture.PixelCount(), 0);
    KeyMaterial key = BenchKey();
    std::string message64KiB;

    Fixture()
    {
        std::mt19937 random(65536);
        message64KiB.resize(64 * 1024);
        for (char& c : message64KiB)
            c = static_cast<char>(random());
    }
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

void InsertRandomX(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        InsertOutcome outcome = InsertCommand(f.picture, f.message64KiB, 0, SteganoMethod::RandomX, f.key);
        if (!outcome.ok)
            state.SkipWithError("insert refused");
        benchmark::DoNotOptimize(outcome.picture.Words().data());
    }
}

void ExtractNoMessage(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        ExtractOutcome outcome = RunExtract(f.picture, f.key);
        if (outcome.found)
            state.SkipWithError("found a message in a picture without one");
        benchmark::DoNotOptimize(outcome.flag);
    }
}

// The same photo with the carrier bits of its first Random X pixels set so that the length read
// is n: the checksum comes last, so a length within the capacity costs reading the whole frame.
// 2 800 000 is half the Random X capacity, the typical length when one falls within it.
Picture WithRandomXLength(const Picture& photo, const KeyMaterial& key, uint32_t n)
{
    Picture picture = photo;
    Picture blank(photo.Width(), photo.Height());
    TRandomXStegano positions;
    positions.AttachKeyed(blank, key);
    Xorshift128 values;
    values.Seed(key.data() + 32);
    const uint32_t masked = n ^ values.Next();
    for (int k = 0; k < 8; ++k) {
        const auto at = static_cast<std::size_t>(&positions.NextPixel() - blank.Words().data());
        picture.Words()[at] = WriteCarrierBits(picture.Words()[at], masked >> (3 * k));
    }
    return picture;
}

void ExtractLongGarbage(benchmark::State& state)
{
    Fixture& f = Shared();
    static const Picture picture = WithRandomXLength(f.picture, f.key, 2800000);
    for (auto _ : state) {
        ExtractOutcome outcome = RunExtract(picture, f.key);
        if (outcome.found)
            state.SkipWithError("found a message in a picture without one");
        benchmark::DoNotOptimize(outcome.flag);
    }
}

// The worst a 12-megapixel picture can cost a quiet look: a garbage length of exactly the Random X capacity, so that
// 70 per cent of the pixels are read.
struct Fixture12MP
{
    Picture photo = PhotoLike(4000, 3000);
    PixelWords target = PixelWords(photo.PixelCount(), 0);
    Picture picture =
        WithRandomXLength(photo, BenchKey(), static_cast<uint32_t>(TRandomXStegano::CapacityFor(4000, 3000)));
    // A frame of a twentieth of the pixels, where the choice between the walks lies; a length one beyond the
    // capacity, refused after the length and flag fields.
    Picture twentieth = WithRandomXLength(photo, BenchKey(), 200000);
    Picture refused =
        WithRandomXLength(photo, BenchKey(), static_cast<uint32_t>(TRandomXStegano::CapacityFor(4000, 3000)) + 1);
};

Fixture12MP& Shared12MP()
{
    static Fixture12MP fixture;
    return fixture;
}

void Memcpy12MP(benchmark::State& state)
{
    Fixture12MP& f = Shared12MP();
    CopyWordsBaseline(state, f.picture, f.target);
}

void ExtractGarbageLength12MP(benchmark::State& state)
{
    Fixture12MP& f = Shared12MP();
    const KeyMaterial key = BenchKey();
    for (auto _ : state) {
        ExtractOutcome outcome = RunExtract(f.picture, key);
        if (outcome.found)
            state.SkipWithError("found a message in a picture without one");
        benchmark::DoNotOptimize(outcome.flag);
    }
}

// The Random X read alone, without the Naive and Adaptive looks of an Extract.
void ReadRandomX12MP(benchmark::State& state, const Picture Fixture12MP::*which)
{
    Fixture12MP& f = Shared12MP();
    const KeyMaterial key = BenchKey();
    for (auto _ : state) {
        const ExtractAttempt attempt = ExtractWithMethod(f.*which, SteganoMethod::RandomX, key);
        if (!attempt.text.empty())
            state.SkipWithError("found a message in a picture without one");
        benchmark::DoNotOptimize(attempt.flag);
    }
}

void CovertImage(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        Picture covert = CovertImageOf(true, true, true, true, f.picture);
        benchmark::DoNotOptimize(covert.Words().data());
    }
}

} // namespace

BENCHMARK(InsertRandomX)->Name("insert_randomx_64KiB/velbrant")->Unit(benchmark::kMillisecond);
BENCHMARK(Memcpy)->Name("insert_randomx_64KiB/memcpy")->Unit(benchmark::kMillisecond);
BENCHMARK(ExtractNoMessage)->Name("extract_no_message/velbrant")->Unit(benchmark::kMillisecond);
BENCHMARK(Memcpy)->Name("extract_no_message/memcpy")->Unit(benchmark::kMillisecond);
BENCHMARK(ExtractLongGarbage)->Name("extract_length_2800000_no_message/velbrant")->Unit(benchmark::kMillisecond);
BENCHMARK(Memcpy)->Name("extract_length_2800000_no_message/memcpy")->Unit(benchmark::kMillisecond);
BENCHMARK(ExtractGarbageLength12MP)->Name("extract_garbage_length_12MP/velbrant")->Unit(benchmark::kMillisecond);
BENCHMARK(Memcpy12MP)->Name("extract_garbage_length_12MP/memcpy")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadRandomX12MP, twentieth, &Fixture12MP::twentieth)
    ->Name("randomx_read_length_200000_12MP/velbrant")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Memcpy12MP)->Name("randomx_read_length_200000_12MP/memcpy")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadRandomX12MP, refused, &Fixture12MP::refused)
    ->Name("randomx_read_refused_length_12MP/velbrant")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Memcpy12MP)->Name("randomx_read_refused_length_12MP/memcpy")->Unit(benchmark::kMicrosecond);
BENCHMARK(CovertImage)->Name("covert_image/velbrant")->Unit(benchmark::kMillisecond);
BENCHMARK(Memcpy)->Name("covert_image/memcpy")->Unit(benchmark::kMillisecond);
