// A band deflated from pieces must be the very bytes of the band deflated whole: the saved file may not depend on
// how the encoder cuts its input.

#include "imageio/pngdeflate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Deflated
{
    Bytes bytes;
    uint64_t syncBit = 0;
    PngFailure failure = PngFailure::None;
};

Deflated Whole(const Bytes& input, bool isLast)
{
    BandDeflater deflater;
    Deflated out;
    out.bytes.resize(deflater.Bound(input.size()));
    out.bytes.resize(
        deflater.Deflate(input.data(), input.size(), isLast, out.bytes.data(), &out.failure, &out.syncBit));
    return out;
}

// cuts: the pieces' sizes in turn, the last repeated; told: the size the deflater is told.
Deflated InPieces(const Bytes& input, const std::vector<std::size_t>& cuts, bool isLast, std::size_t told)
{
    BandDeflater deflater;
    Deflated out;
    std::size_t at = 0;
    std::size_t k = 0;
    const BandDeflater::Pieces pieces = [&](const uint8_t** piece) {
        const std::size_t n = std::min(cuts[std::min(k++, cuts.size() - 1)], input.size() - at);
        *piece = input.data() + at;
        at += n;
        return n;
    };
    out.bytes.resize(deflater.Bound(told));
    out.bytes.resize(deflater.Deflate(pieces, told, isLast, out.bytes.data(), &out.failure, &out.syncBit));
    return out;
}

Bytes Input(const std::string& kind, std::size_t size)
{
    std::mt19937 random(11);
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        if (kind == "noise")
            bytes[i] = uint8_t(random());
        else if (kind == "runs") // matches of the longest length, across every cut
            bytes[i] = uint8_t((i / 3000) % 3);
        else // rows of a smooth picture with a little noise, as the row filters leave them
            bytes[i] = uint8_t((i % 301 == 0) ? 4 : (i % 17) + random() % 3);
    }
    return bytes;
}

TEST(PngDeflate, PiecesGiveTheBytesOfTheWholeBand)
{
    const std::vector<std::vector<std::size_t>> cuts = {{1}, {7}, {258}, {261, 262, 263}, {4096}, {65539}, {1 << 20}};
    for (const std::string kind : {"smooth", "noise", "runs"})
        for (const std::size_t size : {std::size_t(1), std::size_t(300), std::size_t(200000)})
            for (const bool isLast : {false, true}) {
                const Bytes input = Input(kind, size);
                const Deflated whole = Whole(input, isLast);
                ASSERT_EQ(whole.failure, PngFailure::None);
                ASSERT_FALSE(whole.bytes.empty());
                for (const std::vector<std::size_t>& cut : cuts) {
                    SCOPED_TRACE(kind + ", " + std::to_string(size) + " bytes, pieces of " + std::to_string(cut[0]) +
                                 (isLast ? ", last band" : ""));
                    const Deflated pieces = InPieces(input, cut, isLast, input.size());
                    EXPECT_EQ(pieces.failure, PngFailure::None);
                    EXPECT_EQ(pieces.bytes, whole.bytes);
                    EXPECT_EQ(pieces.syncBit, whole.syncBit);
                }
            }
}

TEST(PngDeflate, PiecesThatDoNotAddUpToTheBandFail)
{
    const Bytes input = Input("smooth", 5000);
    // Pieces that end before the size told, and a told size that the pieces overrun.
    for (const std::size_t told : {input.size() + 1, input.size() - 1}) {
        SCOPED_TRACE(told);
        const Deflated pieces = InPieces(input, {1000}, false, told);
        EXPECT_TRUE(pieces.bytes.empty());
        EXPECT_EQ(pieces.failure, PngFailure::CompressorRoom);
    }
}

} // namespace
