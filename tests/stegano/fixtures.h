#pragma once

#include "imaging/picture.h"
#include "stegano/commands.h"
#include "stegano/percentage.h"
#include "stegano/stegano.h"
#include "support/noisepicture.h"

#include <random>
#include <string>
#include <vector>

namespace fixtures {

inline KeyMaterial RandomKey(std::mt19937& rng)
{
    KeyMaterial key{};
    for (uint8_t& b : key)
        b = static_cast<uint8_t>(rng());
    return key;
}

/** The share as the boxes show it, with ".". */
inline std::string Percent(const CarrierShare& share)
{
    return PercentageText(share.Percentage(), '.');
}

inline InsertRefusal TooBig(int64_t bytes, int64_t largest, SteganoMethod method)
{
    return {InsertRefusal::Kind::TooBig, bytes, largest, method};
}

inline std::string RandomBytes(std::size_t n, std::mt19937& rng)
{
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

/** Word indexes of the first count pixels a Random X engine visits on a picture of this size under key. */
inline std::vector<std::size_t> RandomXPositions(int32_t width, int32_t height, const KeyMaterial& key, int count)
{
    Picture blank(width, height);
    TRandomXStegano engine;
    engine.AttachKeyed(blank, key);
    std::vector<std::size_t> positions;
    for (int k = 0; k < count; ++k)
        positions.push_back(static_cast<std::size_t>(&engine.NextPixel() - blank.Words().data()));
    return positions;
}

inline std::vector<uint32_t> Carriers(const Picture& p, const std::vector<std::size_t>& positions)
{
    std::vector<uint32_t> c;
    for (std::size_t k : positions)
        c.push_back(ReadCarrierBits(p.Words()[k]));
    return c;
}

} // namespace fixtures
