#include "imaging/covert.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>

namespace {

// The eight colours, written out by carrier bits R, G, B.
struct PaletteRow
{
    int r, g, b;
    uint32_t colour;
    uint32_t grey;
};

constexpr PaletteRow kPalette[] = {
    {0, 0, 0, 0x000000u, 0x000000u}, {0, 0, 1, 0x0000FFu, 0x202020u}, {1, 0, 0, 0xFF0000u, 0x404040u},
    {1, 0, 1, 0xFF00FFu, 0x606060u}, {0, 1, 0, 0x00FF00u, 0x808080u}, {0, 1, 1, 0x00FFFFu, 0xA0A0A0u},
    {1, 1, 0, 0xFFFF00u, 0xC0C0C0u}, {1, 1, 1, 0xFFFFFFu, 0xE0E0E0u},
};

uint32_t PixelWithCarrier(int r, int g, int b, uint32_t rest)
{
    return (rest & 0xFFFEFEFEu) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

TEST(CovertImage, EachCarrierCombinationGetsItsColourAndGrey)
{
    Picture p(8, 1);
    for (int i = 0; i < 8; ++i)
        p.At(i, 0) = PixelWithCarrier(kPalette[i].r, kPalette[i].g, kPalette[i].b, 0xFF5A7C3Eu);
    for (bool colour : {true, false}) {
        Picture rendered = p;
        RenderCovertImage(true, true, true, colour, rendered);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(rendered.At(i, 0), colour ? kPalette[i].colour : kPalette[i].grey)
                << "entry " << i << " colour " << colour;
    }
}

// Unticked planes read as 0: the expected entry is the row of the masked bits.
TEST(CovertImage, UntickedPlanesReadAsZero)
{
    Picture p(8, 1);
    for (int i = 0; i < 8; ++i)
        p.At(i, 0) = PixelWithCarrier(kPalette[i].r, kPalette[i].g, kPalette[i].b, 0x00ABCDEFu);
    for (int planes = 0; planes < 8; ++planes) {
        const bool red = planes & 1, green = planes & 2, blue = planes & 4;
        for (bool colour : {true, false}) {
            Picture rendered = p;
            RenderCovertImage(red, green, blue, colour, rendered);
            for (int i = 0; i < 8; ++i) {
                const int r = red ? kPalette[i].r : 0, g = green ? kPalette[i].g : 0, b = blue ? kPalette[i].b : 0;
                const PaletteRow* row = nullptr;
                for (const PaletteRow& candidate : kPalette)
                    if (candidate.r == r && candidate.g == g && candidate.b == b)
                        row = &candidate;
                ASSERT_NE(row, nullptr);
                EXPECT_EQ(rendered.At(i, 0), colour ? row->colour : row->grey)
                    << "planes " << planes << " entry " << i << " colour " << colour;
            }
        }
    }
}

TEST(CovertImage, OnlyGreenInGreyGivesTwoGreys)
{
    std::mt19937 rng(5);
    Picture p(64, 64);
    for (uint32_t& w : p.Words())
        w = rng();
    RenderCovertImage(false, true, false, false, p);
    std::set<uint32_t> seen(p.Words().begin(), p.Words().end());
    EXPECT_EQ(seen, (std::set<uint32_t>{0x000000u, 0x808080u}));
}

TEST(CovertImage, ClearedOrUntickedPicturesRenderBlack)
{
    std::mt19937 rng(6);
    Picture noisy(33, 17);
    for (uint32_t& w : noisy.Words())
        w = rng();
    Picture cleared = noisy;
    for (uint32_t& w : cleared.Words())
        w &= 0x00FEFEFEu;
    const Picture black(33, 17, 0);
    for (bool colour : {true, false}) {
        Picture a = cleared;
        RenderCovertImage(true, true, true, colour, a);
        EXPECT_EQ(a, black);
        Picture b = noisy;
        RenderCovertImage(false, false, false, colour, b);
        EXPECT_EQ(b, black);
    }
}

TEST(CovertImage, OneSweepCopyEqualsCopyThenRenderAndLeavesTheSourceAlone)
{
    const unsigned seed = 4242;
    std::printf("CovertImage seed %u\n", seed);
    std::mt19937 rng(seed);
    // The last size is beyond the size from which stores bypass the cache; odd widths test the tails.
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {7, 3}, {9, 9}, {1001, 5}, {1500, 1500}};
    for (const auto& [w, h] : sizes) {
        Picture source(w, h);
        for (uint32_t& word : source.Words())
            word = rng();
        const Picture before = source;
        for (int options = 0; options < 16; ++options) {
            const bool red = options & 1, green = options & 2, blue = options & 4, colour = options & 8;
            Picture inPlace = source;
            RenderCovertImage(red, green, blue, colour, inPlace);
            ASSERT_EQ(CovertImageOf(red, green, blue, colour, source), inPlace)
                << w << "x" << h << " options " << options;
        }
        // One spot check against the table itself, so that both paths cannot share a mistake.
        const Picture rendered = CovertImageOf(true, true, true, true, source);
        for (std::size_t k = 0; k < source.PixelCount(); k += 997) {
            const uint32_t s = source.Words()[k];
            const uint32_t expected =
                ((s >> 16) & 1 ? 0xFF0000u : 0) | ((s >> 8) & 1 ? 0x00FF00u : 0) | (s & 1 ? 0xFFu : 0);
            ASSERT_EQ(rendered.Words()[k], expected);
        }
        EXPECT_EQ(source, before);
    }
}

TEST(CovertImage, RenderingIntoAPictureWritesItsWordsOnlyWhenTheSizeIsTheSame)
{
    std::mt19937 rng(77);
    Picture source(7, 3);
    for (uint32_t& word : source.Words())
        word = rng();
    const Picture before = source;
    struct Target
    {
        int32_t width, height;
        bool sameWords;
    };
    // 3 x 7 has as many pixels but not the shape.
    const Target targets[] = {{0, 0, false}, {7, 3, true}, {3, 7, false}, {8, 3, false}, {7, 2, false}};
    for (const Target& t : targets)
        for (int options = 0; options < 16; ++options) {
            const bool red = options & 1, green = options & 2, blue = options & 4, colour = options & 8;
            Picture target(t.width, t.height, 0xDEADBEEFu);
            const uint32_t* words = target.Words().data();
            RenderCovertImageOf(red, green, blue, colour, source, target);
            ASSERT_EQ(target, CovertImageOf(red, green, blue, colour, source))
                << t.width << "x" << t.height << " options " << options;
            EXPECT_EQ(target.Words().data() == words, t.sameWords) << t.width << "x" << t.height;
        }
    EXPECT_EQ(source, before);
}

TEST(CovertImage, EmptyPictureStaysEmpty)
{
    Picture empty;
    RenderCovertImage(true, true, true, true, empty);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(CovertImageOf(true, true, true, false, empty).IsEmpty());
}

} // namespace
