#include "stegano/wipes.h"

#include "imaging/lowbits.h"
#include "stegano/remainder.h"
#include "stegano/steps.h"
#include "stegano/xorshift.h"

#include <chrono>
#include <cstdint>

namespace {

void SeedFrom(std::mt19937& rng, Xorshift128& generator)
{
    uint8_t bytes[16];
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(rng() & 0xFFu);
    generator.Seed(bytes);
}

} // namespace

std::mt19937::result_type ClockSeed()
{
    return static_cast<std::mt19937::result_type>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

WipeOutcome ClearToZeroCommand(const Picture& picture)
{
    WipeOutcome outcome;
    if (picture.IsEmpty())
        return outcome;
    outcome.ok = true;
    outcome.picture = WithoutLowBits(picture);
    return outcome;
}

WipeOutcome RandomClearCommand(const Picture& picture, std::mt19937& rng, bool bySteps)
{
    WipeOutcome outcome;
    if (picture.IsEmpty())
        return outcome;
    outcome.ok = true;
    outcome.picture = picture;
    RandomizeLowBits(outcome.picture, rng, bySteps);
    return outcome;
}

void RandomizeLowBits(Picture& picture, std::mt19937& rng, bool bySteps)
{
    RandomizeLowBitsFromSeed(picture, rng, ClockSeed(), bySteps);
}

void RandomizeLowBitsFromSeed(Picture& picture, std::mt19937& rng, std::mt19937::result_type seed, bool bySteps)
{
    if (picture.IsEmpty())
        return;
    const int64_t n = int64_t{picture.Width()} * int64_t{picture.Height()} * 20 / 100;
    rng.seed(seed);
    Xorshift128 columns;
    Xorshift128 rows;
    SeedFrom(rng, columns);
    SeedFrom(rng, rows);
    const Remainder32 byWidth(static_cast<uint32_t>(picture.Width()));
    const Remainder32 byHeight(static_cast<uint32_t>(picture.Height()));
    for (int64_t k = 0; k <= n; ++k) {
        const uint32_t x = byWidth.Of(columns.Next());
        const uint32_t y = byHeight.Of(rows.Next());
        const auto draw = static_cast<uint32_t>(rng());
        const uint32_t v = draw & 7u;
        uint32_t& pixel = picture.ScanLine(static_cast<int32_t>(y))[x];
        pixel = bySteps ? StepCarrierBits(pixel, v, draw >> 3) : WriteCarrierBits(pixel, v);
    }
}
