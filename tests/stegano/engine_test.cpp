#include "fixtures.h"
#include "stegano/randomxwalk.h"
#include "stegano/stegano.h"
#include "stegano/xorshift.h"
#include "support/framereference.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using fixtures::Carriers;

TEST(Xorshift128, PublishedStartValuesGiveThePublishedSequence)
{
    // x = 123456789, y = 362436069, z = 521288629, w = 88675123, stored w first, little-endian.
    const uint8_t seed[16] = {0x33, 0x13, 0x49, 0x05, 0xb5, 0x3b, 0x12, 0x1f,
                              0xe5, 0x55, 0x9a, 0x15, 0x15, 0xcd, 0x5b, 0x07};
    Xorshift128 g;
    g.Seed(seed);
    EXPECT_EQ(g.Next(), 3701687786u);
    EXPECT_EQ(g.Next(), 458299110u);
    EXPECT_EQ(g.Next(), 2500872618u);
}

TEST(Xorshift128, ZeroStateYieldsZeroForEver)
{
    const uint8_t zero[16] = {};
    Xorshift128 seeded;
    seeded.Seed(zero);
    Xorshift128 unseeded;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(seeded.Next(), 0u);
        ASSERT_EQ(unseeded.Next(), 0u);
    }
}

TEST(Xorshift128, ReseedingRestartsTheSequence)
{
    uint8_t seed[16];
    for (int i = 0; i < 16; ++i)
        seed[i] = static_cast<uint8_t>(17 * i + 3);
    Xorshift128 g;
    g.Seed(seed);
    const uint32_t a = g.Next(), b = g.Next();
    g.Seed(seed);
    EXPECT_EQ(g.Next(), a);
    EXPECT_EQ(g.Next(), b);
}

// With the all-zero value generator of a fresh engine the fields are stored as they are.
TEST(Fields, UnmaskedWritesGiveTheDocumentedCarrierValues)
{
    struct Case
    {
        const char* name;
        void (*write)(TStegano&);
        std::vector<uint32_t> carriers;
        int32_t byteCount;
    };
    const Case cases[] = {
        {"byte 0x41", [](TStegano& e) { e.WriteByte(0x41); }, {1, 0, 1}, 1},
        {"byte 0xFF", [](TStegano& e) { e.WriteByte(0xFF); }, {7, 7, 3}, 1},
        {"word 5", [](TStegano& e) { e.WriteWord24(5); }, {5, 0, 0, 0, 0, 0, 0, 0}, 3},
        {"word 0xFFFFFF", [](TStegano& e) { e.WriteWord24(0xFFFFFF); }, {7, 7, 7, 7, 7, 7, 7, 7}, 3},
        {"word drops bits 24-31", [](TStegano& e) { e.WriteWord24(0xAB000001); }, {1, 0, 0, 0, 0, 0, 0, 0}, 3},
        {"word 0x123456", [](TStegano& e) { e.WriteWord24(0x123456); }, {6, 2, 1, 2, 3, 4, 4, 0}, 3},
        {"flag 1", [](TStegano& e) { e.WriteFlag(1); }, {1}, 0},
        {"flag 0xFE keeps three bits", [](TStegano& e) { e.WriteFlag(0xFE); }, {6}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p(16, 1, 0x00FFFFFFu);
        TNaiveStegano engine;
        engine.Attach(p);
        c.write(engine);
        std::vector<std::size_t> all;
        for (std::size_t k = 0; k < 16; ++k)
            all.push_back(k);
        std::vector<uint32_t> got = Carriers(p, all);
        std::vector<uint32_t> expected = c.carriers;
        expected.resize(16, 7); // untouched pixels keep their carrier value 7
        EXPECT_EQ(got, expected);
        EXPECT_EQ(engine.BytesUsed(), c.byteCount);
        for (uint32_t w : p.Words())
            EXPECT_EQ(w & 0xFFFEFEFEu, 0x00FEFEFEu) << "only carrier bits may change";
    }
}

TEST(Fields, UnmaskedReadsDropTheBitsBeyondTheField)
{
    struct Case
    {
        std::vector<uint32_t> carriers;
        uint32_t (*read)(TStegano&);
        uint32_t expected;
    };
    const Case cases[] = {
        {{5}, [](TStegano& e) { return e.ReadFlag(); }, 1},
        {{3}, [](TStegano& e) { return e.ReadFlag(); }, 3},
        {{7, 7, 7}, [](TStegano& e) { return e.ReadByte(); }, 0xFF},
        {{1, 0, 5}, [](TStegano& e) { return e.ReadByte(); }, 0x41},
        {{6, 2, 1, 2, 3, 4, 4, 0}, [](TStegano& e) { return e.ReadWord24(); }, 0x123456},
        {{7, 7, 7, 7, 7, 7, 7, 7}, [](TStegano& e) { return e.ReadWord24(); }, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        Picture p(static_cast<int32_t>(c.carriers.size()), 1, 0x00ABCDEFu);
        for (std::size_t k = 0; k < c.carriers.size(); ++k)
            p.Words()[k] = WriteCarrierBits(p.Words()[k], c.carriers[k]);
        const Picture before = p;
        TNaiveStegano engine;
        engine.Attach(p);
        EXPECT_EQ(c.read(engine), c.expected);
        EXPECT_EQ(p, before) << "reading changes nothing";
    }
}

TEST(Fields, ByteCountCountsBytesAndWordsButNotFlags)
{
    for (int n : {0, 1, 7}) {
        Picture p(64, 1);
        TNaiveStegano engine;
        engine.Attach(p);
        engine.WriteWord24(static_cast<uint32_t>(n));
        engine.WriteFlag(1);
        for (int i = 0; i < n; ++i)
            engine.WriteByte(0x5A);
        engine.WriteWord24(0);
        EXPECT_EQ(engine.BytesUsed(), n + 6);

        TNaiveStegano reader;
        reader.Attach(p);
        EXPECT_EQ(reader.ReadWord24(), static_cast<uint32_t>(n));
        EXPECT_EQ(reader.ReadFlag(), 1u);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(reader.ReadByte(), 0x5Au);
        reader.ReadWord24();
        EXPECT_EQ(reader.BytesUsed(), n + 6);
    }
}

// Under Random X the k-th field carries the field XOR the k-th value of the generator seeded from key bytes 32-47.
TEST(Fields, RandomXMasksEachFieldWithItsOwnGeneratorValue)
{
    std::mt19937 rng(8080);
    const KeyMaterial key = fixtures::RandomKey(rng);
    Xorshift128 values;
    values.Seed(key.data() + 32);
    const uint32_t r1 = values.Next(), r2 = values.Next(), r3 = values.Next();

    Picture p(40, 40);
    TRandomXStegano engine;
    engine.AttachKeyed(p, key);
    engine.WriteWord24(0x00C0FFEE);
    engine.WriteFlag(1);
    engine.WriteByte(0x41);

    const std::vector<std::size_t> at = fixtures::RandomXPositions(40, 40, key, 12);
    const std::vector<uint32_t> c = Carriers(p, at);
    uint32_t word = 0;
    for (int k = 0; k < 8; ++k)
        word |= c[static_cast<std::size_t>(k)] << (3 * k);
    EXPECT_EQ(word, (0x00C0FFEEu ^ r1) & 0xFFFFFFu);
    EXPECT_EQ(c[8], (1u ^ r2) & 7u);
    EXPECT_EQ(c[9] | (c[10] << 3) | (c[11] << 6), (0x41u ^ r3) & 0x1FFu) << "bit 8 of the byte field is r's bit 8";

    TRandomXStegano reader;
    Picture copy = p;
    reader.AttachKeyed(copy, key);
    reader.ClearMarks();
    EXPECT_EQ(reader.ReadWord24(), 0x00C0FFEEu);
    EXPECT_EQ(reader.ReadFlag(), 1u);
    EXPECT_EQ(reader.ReadByte(), 0x41u);
}

TEST(WeightedChecksum, WeightsAreOneThenTheFirstPrimesRepeatingEvery25Bytes)
{
    const std::string ones26(26, '\x01');
    const std::string ff25(25, '\xFF');
    struct Case
    {
        std::string bytes;
        uint32_t sum;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 590},
        {ones26, 965},
        {ff25, 255u * 964u},
        {std::string(24, '\0') + "\x02", 2 * 89},
        {std::string(25, '\0') + "\x02\x03", 2 * 1 + 3 * 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WeightedChecksum(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.sum)
            << c.bytes.size() << " bytes";
}

TEST(WeightedChecksum, WrapsAt32Bits)
{
    // 25 bytes of 0xFF weigh 245820; 17500 such runs pass 2^32 once.
    const std::string bytes(25 * 17500, '\xFF');
    const uint64_t exact = uint64_t{245820} * 17500;
    EXPECT_EQ(WeightedChecksum(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
              static_cast<uint32_t>(exact - (uint64_t{1} << 32)));
}

struct CapacityCase
{
    int32_t w, h, naive, randomX;
};

TEST(Capacity, BothMethodsForTheDocumentedSizes)
{
    // -1: the size is not among the documented examples of that method.
    const CapacityCase cases[] = {
        {1, 2, 0, -1},    {3, 1, 1, -1},          {2, 2, -1, 0}, {1, 5, -1, 1},
        {10, 10, 33, 23}, {100, 100, 3333, 2333}, {0, 0, 0, 0},  {1920, 1080, 691200, 483840},
    };
    for (const CapacityCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Picture p(c.w, c.h);
        if (c.naive >= 0) {
            TNaiveStegano naive;
            naive.Attach(p);
            EXPECT_EQ(naive.Capacity(), c.naive);
        }
        if (c.randomX >= 0) {
            TRandomXStegano randomX;
            randomX.AttachKeyed(p, KeyMaterial{});
            EXPECT_EQ(randomX.Capacity(), c.randomX);
        }
    }
}

// The products need 64 bits long before the capacities leave 32.
TEST(Capacity, LargePicturesWithoutOverflow)
{
    const CapacityCase cases[] = {
        {6000, 4000, 8000000, 5600000},
        {46341, 46341, 715829427, 501080598},
        {100000, 60000, 2000000000, 1400000000},
    };
    for (const CapacityCase& c : cases) {
        EXPECT_EQ(TNaiveStegano::CapacityFor(c.w, c.h), c.naive);
        EXPECT_EQ(TRandomXStegano::CapacityFor(c.w, c.h), c.randomX);
    }
}

TEST(NaiveStegano, VisitsPixelsInReadingOrderAndStopsAfterTheLast)
{
    Picture p(3, 2);
    TNaiveStegano engine;
    engine.Attach(p);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(engine.Column(), x);
            EXPECT_EQ(engine.Row(), y);
            EXPECT_EQ(&engine.NextPixel(), &p.At(x, y));
        }
    EXPECT_FALSE(engine.Exhausted());
    uint32_t& beyond = engine.NextPixel();
    EXPECT_TRUE(engine.Exhausted());
    EXPECT_TRUE(&beyond < p.Words().data() || &beyond >= p.Words().data() + p.PixelCount());
}

TEST(RandomXStegano, PositionsDependOnKeyAndSizeOnlyAndNeverRepeatWithinAFrame)
{
    std::mt19937 rng(99);
    const KeyMaterial key = fixtures::RandomKey(rng);
    KeyMaterial other = key;
    other[3] ^= 0x40;

    // 70 per cent of a 37 x 23 picture, the most a frame may take.
    const int count = 37 * 23 * 7 / 10;
    const std::vector<std::size_t> blank = fixtures::RandomXPositions(37, 23, key, count);
    EXPECT_EQ(std::set<std::size_t>(blank.begin(), blank.end()).size(), blank.size());

    Picture noisy = NoisePicture(37, 23, rng);
    TRandomXStegano engine;
    engine.AttachKeyed(noisy, key);
    std::vector<std::size_t> onNoise;
    for (int k = 0; k < count; ++k)
        onNoise.push_back(static_cast<std::size_t>(&engine.NextPixel() - noisy.Words().data()));
    EXPECT_EQ(onNoise, blank);
    EXPECT_FALSE(engine.Exhausted());

    EXPECT_NE(fixtures::RandomXPositions(37, 23, other, 50), fixtures::RandomXPositions(37, 23, key, 50));
    EXPECT_NE(fixtures::RandomXPositions(23, 37, key, 50), fixtures::RandomXPositions(37, 23, key, 50));
}

TEST(RandomXStegano, MarksAreTopBytesAndClearMarksRemovesThemAll)
{
    std::mt19937 rng(3);
    Picture p = NoisePicture(20, 20, rng);
    const Picture before = p;
    TRandomXStegano engine;
    engine.AttachKeyed(p, fixtures::RandomKey(rng));
    std::set<uint32_t*> visited;
    for (int k = 0; k < 50; ++k)
        visited.insert(&engine.NextPixel());
    for (std::size_t k = 0; k < p.PixelCount(); ++k) {
        const bool marked = visited.count(&p.Words()[k]) != 0;
        EXPECT_EQ(p.Words()[k], before.Words()[k] | (marked ? 0x01000000u : 0u));
    }
    engine.ClearMarks();
    EXPECT_EQ(p, before);
}

// A key whose column generator is all zero only ever reaches column 0: the plain method would draw for ever.
TEST(RandomXStegano, GivesUpWhenItsDrawsRunOut)
{
    KeyMaterial key{};
    for (std::size_t i = 16; i < 48; ++i)
        key[i] = static_cast<uint8_t>(i * 7 + 1);
    Picture p(10, 10);
    TRandomXStegano engine;
    engine.AttachKeyed(p, key);
    std::set<uint32_t*> seen;
    for (int k = 0; k < 10; ++k)
        seen.insert(&engine.NextPixel());
    EXPECT_FALSE(engine.Exhausted());
    for (uint32_t* pixel : seen)
        EXPECT_EQ((pixel - p.Words().data()) % 10, 0);
    uint32_t& eleventh = engine.NextPixel();
    EXPECT_TRUE(engine.Exhausted());
    EXPECT_EQ(seen.count(&eleventh), 0u);
    EXPECT_TRUE(&eleventh < p.Words().data() || &eleventh >= p.Words().data() + p.PixelCount());
}

// The walk keeps its marks apart from the picture; it must still visit the same pixels and give up at the same draw.
TEST(RandomXWalk, VisitsWhatTheEngineVisitsAndRunsOutWhereItDoes)
{
    std::mt19937 rng(77);
    for (int trial = 0; trial < 60; ++trial) {
        const int32_t w = 1 + static_cast<int32_t>(rng() % 40), h = 1 + static_cast<int32_t>(rng() % 40);
        KeyMaterial key = fixtures::RandomKey(rng);
        if (trial % 10 == 0)
            std::fill(key.begin(), key.begin() + 16, uint8_t{0});
        if (trial % 10 == 5)
            std::fill(key.begin() + 16, key.begin() + 32, uint8_t{0});
        Picture p = NoisePicture(w, h, rng);
        const Picture before = p;
        TRandomXStegano engine;
        engine.AttachKeyed(p, key);
        RandomXWalk walk(before.Words().data(), w, h, key);
        for (int64_t k = 0; k <= int64_t{w} * h; ++k) {
            uint32_t* pixel = &engine.NextPixel();
            const int64_t at = walk.Next();
            ASSERT_EQ(at < 0, engine.Exhausted()) << w << "x" << h << " trial " << trial << " pixel " << k;
            if (at < 0)
                break;
            ASSERT_EQ(pixel - p.Words().data(), at);
        }
        EXPECT_TRUE(engine.Exhausted()) << "every pixel taken, one more must fail";
    }
}

// The walk for long reads claims its draws a batch at a time: the same positions, carrier bits and last draw as the
// walk written from the format, on pictures smaller than a batch, across many batches with repeats inside them, and
// with keys whose draws run out, one of them (height 11, one column) exactly at a batch's end.
TEST(CarrierBitsWalk, VisitsWhatTheFormatVisitsAndRunsOutWhereItDoes)
{
    struct Case
    {
        int32_t width, height;
        int zeroedFrom, zeroedTo; // key bytes set to 0
    };
    const Case cases[] = {
        {1, 1, 0, 0},   {1, 2, 0, 0},   {2, 1, 0, 0},    {3, 3, 0, 0},   {5, 4, 0, 0},    {17, 15, 0, 0},
        {40, 40, 0, 0}, {64, 61, 0, 0}, {10, 10, 0, 16}, {7, 11, 0, 16}, {12, 9, 16, 32}, {20, 20, 0, 32},
    };
    std::mt19937 rng(2026);
    for (const Case& c : cases) {
        KeyMaterial key = fixtures::RandomKey(rng);
        std::fill(key.begin() + c.zeroedFrom, key.begin() + c.zeroedTo, uint8_t{0});
        const Picture p = NoisePicture(c.width, c.height, rng);
        const std::size_t pixels = p.PixelCount();
        const std::vector<std::size_t> expected =
            framereference::Positions(c.width, c.height, SteganoMethod::RandomX, key, pixels + 1);
        CarrierBitsWalk positions(p.Words().data(), c.width, c.height, key);
        CarrierBitsWalk bits(p.Words().data(), c.width, c.height, key);
        for (std::size_t k = 0; k <= pixels; ++k) {
            const int64_t at = positions.Next();
            const int32_t carrier = bits.NextCarrierBits();
            if (k == expected.size()) {
                EXPECT_EQ(at, -1) << c.width << "x" << c.height << " pixel " << k;
                EXPECT_EQ(carrier, -1) << c.width << "x" << c.height << " pixel " << k;
                EXPECT_EQ(positions.Next(), -1) << "once run out, always";
                break;
            }
            ASSERT_EQ(at, static_cast<int64_t>(expected[k])) << c.width << "x" << c.height << " pixel " << k;
            ASSERT_EQ(carrier, static_cast<int32_t>(ReadCarrierBits(p.Words()[expected[k]])))
                << c.width << "x" << c.height << " pixel " << k;
        }
        if (c.zeroedTo > c.zeroedFrom && c.zeroedFrom < 32) {
            EXPECT_LT(expected.size(), pixels) << c.width << "x" << c.height << ": these draws must run out";
        }
    }
}

TEST(RandomXStegano, EmptyPictureGivesNoPixel)
{
    Picture empty;
    TRandomXStegano engine;
    engine.AttachKeyed(empty, KeyMaterial{});
    engine.NextPixel();
    EXPECT_TRUE(engine.Exhausted());
}

} // namespace
