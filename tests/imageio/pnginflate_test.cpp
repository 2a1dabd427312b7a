// The image data inflated in pieces on several threads, where the chunks end on block boundaries: the same words as
// the whole stream gives, and every file whose cut is wrong read or refused as the whole stream reads it.

#include "imageio/pngbytes.h"
#include "imageio/pngencoder.h"
#include "imageio/pngreader.h"
#include "support/childprocess.h"
#include "support/noisepicture.h"

#include <gtest/gtest.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Get32(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

Bytes Signature()
{
    return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
}

// An 8-bit RGB header, not interlaced.
Bytes RgbHead(int32_t width, int32_t height)
{
    Bytes file = Signature();
    Bytes ihdr;
    Put32(ihdr, uint32_t(width));
    Put32(ihdr, uint32_t(height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    PutChunk(file, "IHDR", ihdr);
    return file;
}

Bytes WithIdats(Bytes file, const std::vector<Bytes>& idats)
{
    for (const Bytes& data : idats)
        PutChunk(file, "IDAT", data);
    PutChunk(file, "IEND", {});
    return file;
}

// The signature and IHDR, and each IDAT chunk's data.
struct Split
{
    Bytes head;
    std::vector<Bytes> idats;
};

Split SplitPng(const Bytes& file)
{
    Split split;
    split.head.assign(file.begin(), file.begin() + 8 + 25);
    for (std::size_t at = 8 + 25; at + 12 <= file.size();) {
        const uint32_t length = Get32(file.data() + at);
        if (std::memcmp(file.data() + at + 4, "IDAT", 4) == 0)
            split.idats.emplace_back(file.begin() + std::ptrdiff_t(at + 8),
                                     file.begin() + std::ptrdiff_t(at + 8 + length));
        at += 12 + length;
    }
    return split;
}

struct Loads
{
    PngReadResult whole;
    PngReadResult inPlace;
};

// A file read into its buffer a few bytes at a time, or until it ends early as a file cut short while it is read.
// The bytes not read yet hold garbage, so that a reader looking ahead of what it asked for is caught.
class Trickle final : public PngFileReader
{
public:
    Trickle(const Bytes& file, std::size_t step, std::size_t endsAt = SIZE_MAX)
        : m_file(file), m_own(file.size(), 0xA5), m_step(step), m_end(std::min(endsAt, file.size()))
    {
    }

    std::size_t ReadUpTo(std::size_t want) override
    {
        while (m_have < want && m_have < m_end) {
            const std::size_t n = std::min(m_step, m_end - m_have);
            std::memcpy(m_own.data() + m_have, m_file.data() + m_have, n);
            m_have += n;
        }
        return m_have;
    }

    PngReadResult Read()
    {
        const std::size_t first = ReadUpTo(m_step);
        return ReadPngWhileReading(m_own.data(), first, *this, UINT64_MAX);
    }

private:
    const Bytes& m_file;
    Bytes m_own;
    const std::size_t m_step;
    const std::size_t m_end;
    std::size_t m_have = 0;
};

// The copy's reader inflates whole; the in-place one tries the pieces, as does the one reading the file in pieces of
// a few bytes. All must give the same answer.
Loads LoadBoth(const Bytes& file, const std::string& what)
{
    Loads loads{ReadPng(file.data(), file.size(), UINT64_MAX), {}};
    Bytes own = file;
    loads.inPlace = ReadPngInPlace(own.data(), own.size(), UINT64_MAX);
    EXPECT_EQ(loads.whole.inflatedPieces, 0) << what;
    EXPECT_EQ(loads.inPlace.status, loads.whole.status) << what;
    EXPECT_EQ(loads.inPlace.picture, loads.whole.picture) << what;
    for (const std::size_t step : {std::size_t{1}, std::size_t{97}}) {
        const PngReadResult trickled = Trickle(file, step).Read();
        EXPECT_EQ(trickled.status, loads.whole.status) << what << ", read " << step << " bytes at a time";
        EXPECT_EQ(trickled.picture, loads.whole.picture) << what << ", read " << step << " bytes at a time";
        EXPECT_EQ(trickled.inflatedPieces, loads.inPlace.inflatedPieces) << what << ", read " << step;
        // Into the picture's own room, the file read at most step bytes at a time.
        std::size_t at = 0;
        const PngFileRead read = [&](uint8_t* to, std::size_t size) {
            const std::size_t n = std::min({size, step, file.size() - at});
            std::memcpy(to, file.data() + at, n);
            at += n;
            return n;
        };
        const std::optional<PngReadResult> inRoom = ReadPngFile(read, file.size(), UINT64_MAX);
        if (!inRoom) {
            ADD_FAILURE() << what << ": a head the whole read takes";
            continue;
        }
        EXPECT_EQ(inRoom->status, loads.whole.status) << what << ", into the room " << step << " bytes at a time";
        EXPECT_EQ(inRoom->picture, loads.whole.picture) << what << ", into the room " << step << " bytes at a time";
        EXPECT_EQ(inRoom->inflatedPieces, loads.inPlace.inflatedPieces) << what << ", into the room " << step;
    }
    return loads;
}

Bytes Encode(const Picture& picture, int32_t bandRows)
{
    Bytes file;
    PngOptions options;
    options.bandRows = bandRows;
    PngFailure error = PngFailure::None;
    const bool ok = EncodePng(
        picture,
        [&](const uint8_t* data, std::size_t size) {
            file.insert(file.end(), data, data + size);
            return true;
        },
        &error, options);
    EXPECT_TRUE(ok) << int(error);
    return file;
}

constexpr uint8_t kEmptyStored[5] = {0x00, 0x00, 0x00, 0xFF, 0xFF};

// A stored block of bytes; not final unless said.
void PutStored(Bytes& out, const uint8_t* bytes, std::size_t size, bool final)
{
    out.push_back(final ? 1 : 0);
    out.push_back(uint8_t(size));
    out.push_back(uint8_t(size >> 8));
    out.push_back(uint8_t(~size));
    out.push_back(uint8_t(~size >> 8));
    out.insert(out.end(), bytes, bytes + size);
}

// Bits LSB first, Huffman codes MSB first (RFC 1951 §3.1.1).
class BitWriter
{
public:
    void Bits(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            Bit((value >> i) & 1u);
    }
    void Code(uint32_t code, int length)
    {
        for (int i = length - 1; i >= 0; --i)
            Bit((code >> i) & 1u);
    }
    Bytes Take() { return m_bytes; }

private:
    void Bit(uint32_t bit)
    {
        if (m_used % 8 == 0)
            m_bytes.push_back(0);
        m_bytes.back() |= uint8_t(bit << (m_used % 8));
        ++m_used;
    }
    Bytes m_bytes;
    int m_used = 0;
};

// The filtered rows of a 3 x 6 RGB picture, filter None, no two pixel bytes alike.
constexpr int32_t kW = 3;
constexpr int32_t kH = 6;
constexpr std::size_t kStride = 1 + 3 * kW;

Bytes Rows(int32_t height = kH)
{
    Bytes rows;
    for (int32_t y = 0; y < height; ++y) {
        rows.push_back(0);
        for (std::size_t i = 0; i < 3 * kW; ++i)
            rows.push_back(uint8_t(17 + y * 31 + int(i) * 7));
    }
    return rows;
}

// A zlib stream of rows in stored pieces of the given lengths, each but the last closed by an empty stored block,
// its Adler-32 in a chunk of its own as our writer puts it.
std::vector<Bytes> StoredPieces(const Bytes& rows, const std::vector<std::size_t>& lengths)
{
    std::vector<Bytes> idats;
    std::size_t at = 0;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        Bytes piece;
        if (k == 0)
            piece = {0x78, 0x9C};
        const bool last = k + 1 == lengths.size();
        const std::size_t n = std::min(lengths[k], rows.size() - std::min(at, rows.size()));
        PutStored(piece, rows.data() + at, n, last);
        if (!last)
            piece.insert(piece.end(), std::begin(kEmptyStored), std::end(kEmptyStored));
        at += n;
        idats.push_back(piece);
    }
    Bytes adler;
    Put32(adler, libdeflate_adler32(1, rows.data(), rows.size()));
    idats.push_back(adler);
    return idats;
}

} // namespace

TEST(PngInflate, OurFilesOfSeveralBandsInflateInPiecesToTheSameWords)
{
    const struct
    {
        int32_t width, height, bandRows;
        bool noise;
    } cases[] = {
        {37, 50, 7, false}, // the last band shorter
        {37, 49, 7, true},  // every band alike
        {64, 40, 1, false}, // a band a row
        {21, 30, 29, true}, // the last band a single row
    };
    for (const auto& c : cases) {
        const Picture picture = c.noise ? NoisePicture(c.width, c.height, 3) : SmoothPicture(c.width, c.height);
        const Bytes file = Encode(picture, c.bandRows);
        const std::string what =
            std::to_string(c.width) + " x " + std::to_string(c.height) + " in bands of " + std::to_string(c.bandRows);
        const Loads loads = LoadBoth(file, what);
        ASSERT_EQ(loads.whole.status, PngReadStatus::Decoded) << what;
        EXPECT_EQ(loads.inPlace.picture, picture) << what;
        EXPECT_EQ(loads.inPlace.inflatedPieces, (c.height + c.bandRows - 1) / c.bandRows) << what;
    }
    // One band is one piece: nothing to take apart.
    const Picture one = NoisePicture(9, 4, 2);
    const Loads single = LoadBoth(Encode(one, 0), "one band");
    EXPECT_EQ(single.inPlace.inflatedPieces, 0);
    EXPECT_EQ(single.inPlace.picture, one);
}

TEST(PngInflate, PiecesThatDoNotCutTheStreamRightAreReadWholeOrRefused)
{
    const Bytes rows = Rows();
    const Bytes head = RgbHead(kW, kH);
    const std::size_t half = rows.size() / 2;

    // The lower half a copy of the upper: once as literals, once as a match reaching back across the cut, which only
    // the whole stream can resolve.
    Bytes doubled(rows.begin(), rows.begin() + std::ptrdiff_t(half));
    doubled.insert(doubled.end(), doubled.begin(), doubled.end());
    const auto firstHalf = [&] {
        Bytes piece = {0x78, 0x9C};
        PutStored(piece, doubled.data(), half, false);
        piece.insert(piece.end(), std::begin(kEmptyStored), std::end(kEmptyStored));
        return piece;
    };
    const auto secondHalf = [&](bool match) {
        BitWriter bits;
        bits.Bits(1, 1); // final
        bits.Bits(1, 2); // fixed codes
        if (match) {
            // A length of 30 (code 271: 27 and 2 extra bits) at a distance of 30 (code 9: 25 and 3 extra bits).
            bits.Code(271 - 256, 7);
            bits.Bits(30 - 27, 2);
            bits.Code(9, 5);
            bits.Bits(30 - 25, 3);
        } else {
            for (std::size_t i = half; i < doubled.size(); ++i) {
                const uint8_t v = doubled[i];
                if (v < 144)
                    bits.Code(0x30 + v, 8);
                else
                    bits.Code(0x190 + (v - 144), 9);
            }
        }
        bits.Code(0, 7); // end of block
        return bits.Take();
    };
    static_assert(kStride * kH / 2 == 30, "the matches above copy 30 bytes");
    Bytes doubledAdler;
    Put32(doubledAdler, libdeflate_adler32(1, doubled.data(), doubled.size()));

    // A stored block whose own bytes end in 00 00 FF FF, cut there: the cut is inside the block.
    Bytes tricky = rows;
    std::memcpy(tricky.data() + 21, kEmptyStored + 1, 4);
    Bytes insideBlock = {0x78, 0x9C};
    PutStored(insideBlock, tricky.data(), tricky.size(), true);
    const std::size_t cutAt = 2 + 5 + 25;
    const Bytes insideFirst(insideBlock.begin(), insideBlock.begin() + std::ptrdiff_t(cutAt));
    const Bytes insideRest(insideBlock.begin() + std::ptrdiff_t(cutAt), insideBlock.end());
    Bytes trickyAdler;
    Put32(trickyAdler, libdeflate_adler32(1, tricky.data(), tricky.size()));

    std::vector<Bytes> wrongAdler = StoredPieces(rows, {20, 20, 20});
    wrongAdler.back()[3] ^= 1;
    std::vector<Bytes> extraEmpty = StoredPieces(rows, {20, 20, 20});
    extraEmpty.insert(extraEmpty.begin() + 1, Bytes(std::begin(kEmptyStored), std::end(kEmptyStored)));
    std::vector<Bytes> garbage = StoredPieces(rows, {20, 20, 20});
    garbage.insert(garbage.begin() + 1, Bytes{0x07, 0xA1, 0x5E, 0x00, 0x00, 0xFF, 0xFF});
    std::vector<Bytes> dictionary = StoredPieces(rows, {20, 20, 20});
    dictionary.front()[1] = 0xBB; // FDICT set, FCHECK still right
    std::vector<Bytes> cutShort = StoredPieces(rows, {20, 20, 20});
    cutShort[1].erase(cutShort[1].begin() + 8, cutShort[1].begin() + 13); // LEN says 20, 15 are there
    std::vector<Bytes> finalInside = StoredPieces(rows, {20, 20, 20});
    finalInside[1][0] = 1; // the stream ends there, before the band's closing block and the last band
    std::vector<Bytes> unclosed = StoredPieces(rows, {20, 20, 20});
    unclosed[1].resize(unclosed[1].size() - 5); // no empty stored block after the band

    const struct
    {
        const char* what;
        std::vector<Bytes> idats;
        Bytes rows; // what a whole read gives; empty when it refuses
        int pieces; // in place
    } cases[] = {
        {"stored pieces alike", StoredPieces(rows, {20, 20, 20}), rows, 3},
        {"the last piece shorter", StoredPieces(rows, {25, 25, 10}), rows, 3},
        {"a piece one byte short, the next one long", StoredPieces(rows, {20, 19, 21}), rows, 0},
        {"the literal copy", {firstHalf(), secondHalf(false), doubledAdler}, doubled, 2},
        {"a match across the cut", {firstHalf(), secondHalf(true), doubledAdler}, doubled, 0},
        {"a cut inside a stored block", {insideFirst, insideRest, trickyAdler}, tricky, 0},
        {"an empty band between bands", extraEmpty, rows, 0},
        {"one byte short", StoredPieces(Rows(), {20, 20, 19}), {}, 0},
        {"one byte long",
         StoredPieces(
             [] {
                 Bytes r = Rows();
                 r.push_back(9);
                 return r;
             }(),
             {20, 20, 21}),
         {},
         0},
        {"the wrong Adler-32", wrongAdler, {}, 0},
        {"garbage between bands", garbage, {}, 0},
        {"a preset dictionary", dictionary, {}, 0},
        {"a band cut short", cutShort, {}, 0},
        {"a final block inside a band", finalInside, {}, 0},
        {"a band without its closing block", unclosed, rows, 0},
    };
    for (const auto& c : cases) {
        const Loads loads = LoadBoth(WithIdats(head, c.idats), c.what);
        EXPECT_EQ(loads.inPlace.inflatedPieces, c.pieces) << c.what;
        if (c.rows.empty()) {
            EXPECT_EQ(loads.whole.status, PngReadStatus::Damaged) << c.what;
            continue;
        }
        ASSERT_EQ(loads.whole.status, PngReadStatus::Decoded) << c.what;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                const uint8_t* p = c.rows.data() + std::size_t(y) * kStride + 1 + 3 * std::size_t(x);
                EXPECT_EQ(loads.inPlace.picture.At(x, y), (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2])
                    << c.what << " at " << x << ", " << y;
            }
    }
}

TEST(PngInflate, OurBandsRecutOrDamagedAreReadAsTheWholeStreamReadsThem)
{
    const Picture picture = SmoothPicture(37, 50);
    const Split split = SplitPng(Encode(picture, 7));
    ASSERT_GE(split.idats.size(), 4u);

    // Two bands in one chunk: fewer pieces, still cut at block boundaries.
    std::vector<Bytes> joined = split.idats;
    joined[1].insert(joined[1].end(), joined[2].begin(), joined[2].end());
    joined.erase(joined.begin() + 2);
    // The bands' data re-cut every 100 bytes, as other writers cut their chunks.
    Bytes stream;
    for (const Bytes& data : split.idats)
        stream.insert(stream.end(), data.begin(), data.end());
    std::vector<Bytes> recut;
    for (std::size_t at = 0; at < stream.size(); at += 100)
        recut.emplace_back(stream.begin() + std::ptrdiff_t(at),
                           stream.begin() + std::ptrdiff_t(std::min(at + 100, stream.size())));
    // A band missing bytes before its closing block.
    std::vector<Bytes> truncated = split.idats;
    truncated[2].erase(truncated[2].end() - 14, truncated[2].end() - 4);
    // A bit flipped inside a band.
    std::vector<Bytes> flipped = split.idats;
    flipped[1][flipped[1].size() / 2] ^= 0x10;
    // The stream's end and trailer in one chunk, as other writers end it.
    std::vector<Bytes> trailerJoined = split.idats;
    trailerJoined[trailerJoined.size() - 2].insert(trailerJoined[trailerJoined.size() - 2].end(),
                                                   trailerJoined.back().begin(), trailerJoined.back().end());
    trailerJoined.pop_back();

    const struct
    {
        const char* what;
        const std::vector<Bytes>& idats;
        bool decoded;
        bool inPieces;
    } cases[] = {
        {"two bands joined", joined, true, false}, // the joined piece is twice as long as the first
        {"re-cut every 100 bytes", recut, true, false},
        {"the trailer in the last band's chunk", trailerJoined, true, true},
        {"a band missing bytes", truncated, false, false},
        {"a bit flipped in a band", flipped, false, false},
    };
    for (const auto& c : cases) {
        const Loads loads = LoadBoth(WithIdats(split.head, c.idats), c.what);
        EXPECT_EQ(loads.whole.status == PngReadStatus::Decoded, c.decoded) << c.what;
        EXPECT_EQ(loads.inPlace.inflatedPieces > 0, c.inPieces) << c.what;
        if (c.decoded) {
            EXPECT_EQ(loads.inPlace.picture, picture) << c.what;
        }
    }
}

TEST(PngInflate, WhereThreadsCannotStartOurBandsLoadTheSame)
{
    const Picture picture = SmoothPicture(37, 50);
    const Bytes file = Encode(picture, 7);
    for (const NamedLimits& c : ThreadStartLimits(rlim_t{2} << 20)) {
        SCOPED_TRACE(c.what);
        const ChildRun run = RunInChild(
            [&] {
                Bytes own = file;
                const PngReadResult read = ReadPngInPlace(own.data(), own.size(), UINT64_MAX);
                return read.picture == picture ? "same in " + std::to_string(read.inflatedPieces)
                                               : std::string("another picture");
            },
            true, c.limits);
        ASSERT_TRUE(run.exited) << run.output;
        EXPECT_EQ(run.output, "same in 8");
    }
}

TEST(PngInflate, OurBandsReadWhileTheFileIsReadAreRefusedForDamageAfterThem)
{
    const Picture picture = SmoothPicture(37, 50);
    const Bytes file = Encode(picture, 7);
    const Split split = SplitPng(file);
    ASSERT_GE(split.idats.size(), 4u);
    const auto withTail = [&](const std::function<void(Bytes&)>& tail) {
        Bytes damaged = split.head;
        for (const Bytes& data : split.idats)
            PutChunk(damaged, "IDAT", data);
        tail(damaged);
        return damaged;
    };
    Bytes badEndCrc = file;
    badEndCrc.back() ^= 1;
    const struct
    {
        const char* what;
        Bytes file;
        std::size_t endsAt; // where the file ends while it is read
    } cases[] = {
        {"the file cut in the last band", file, file.size() - 40},
        {"the file cut before IEND", file, file.size() - 12},
        {"the file cut in IEND's CRC", file, file.size() - 2},
        {"IEND's CRC wrong", badEndCrc, SIZE_MAX},
        {"a palette after the image data", withTail([](Bytes& f) {
             PutChunk(f, "PLTE", {1, 2, 3});
             PutChunk(f, "IEND", {});
         }),
         SIZE_MAX},
        {"an unknown critical chunk after the image data", withTail([](Bytes& f) {
             PutChunk(f, "ZZZZ", {7});
             PutChunk(f, "IEND", {});
         }),
         SIZE_MAX},
        {"no IEND", withTail([](Bytes&) {}), SIZE_MAX},
    };
    for (const auto& c : cases) {
        for (const std::size_t step : {std::size_t{1}, std::size_t{300}, c.file.size()}) {
            const PngReadResult read = Trickle(c.file, step, c.endsAt).Read();
            EXPECT_EQ(read.status, PngReadStatus::Damaged) << c.what << ", read " << step << " bytes at a time";
            EXPECT_TRUE(read.picture.IsEmpty()) << c.what;
        }
    }
    // The same file whole, and with bytes after IEND that are never read.
    const Bytes trailing = [&] {
        Bytes more = file;
        more.insert(more.end(), 50, 0xEE);
        return more;
    }();
    for (const Bytes* whole : {&file, &trailing}) {
        const PngReadResult read = Trickle(*whole, 300, file.size()).Read();
        EXPECT_EQ(read.status, PngReadStatus::Decoded);
        EXPECT_EQ(read.picture, picture);
        EXPECT_EQ(read.inflatedPieces, int(split.idats.size()) - 1);
    }
}

TEST(PngInflate, WhereThreadsCannotStartOurBandsReadWhileTheFileIsReadLoadTheSame)
{
    const Picture picture = SmoothPicture(37, 50);
    const Bytes file = Encode(picture, 7);
    for (const NamedLimits& c : ThreadStartLimits(rlim_t{2} << 20)) {
        SCOPED_TRACE(c.what);
        const ChildRun run = RunInChild(
            [&] {
                const PngReadResult read = Trickle(file, 97).Read();
                return read.picture == picture ? "same in " + std::to_string(read.inflatedPieces)
                                               : std::string("another picture");
            },
            true, c.limits);
        ASSERT_TRUE(run.exited) << run.output;
        EXPECT_EQ(run.output, "same in 8");
    }
}
