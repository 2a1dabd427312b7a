// The vector row filters of the PNG reader held byte for byte to a plain one-byte-at-a-time twin, on every filter,
// every pair of filters one row under the other, and widths around each vector step; and whole pictures unfiltered on
// several threads held to the same twin, row by row.

#include "imageio/pngunfilter.h"
#include "support/childprocess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The byte a filter expects from its neighbours: a to the left, b above, c above and to the left.
// The arguments are ints so that sums pass 255 without wrapping: 200 and 101 average to 150, where
// a byte sum would wrap to 45 and give 22.
int Predicted(int filter, int a, int b, int c)
{
    switch (filter) {
    case 1:
        return a;
    case 2:
        return b;
    case 3:
        return (a + b) / 2;
    case 4: {
        // Paeth picks the neighbour nearest to a + b - c, and a tie goes to a first, then b, then
        // c. With a 10, b 20 and c 15, p is 15 and the distances are 5, 5 and 0, so c is taken.
        const int p = a + b - c;
        const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    }
    // Filter 0 lands here and leaves the byte as it was. So would a number above 4, so the twin
    // cannot be used to detect a bad filter byte.
    default:
        return 0;
    }
}

// One row's bytes unfiltered, then its red, green and blue into words; above is the row above's unfiltered bytes.
std::vector<uint32_t> TwinRow(int filter, const std::vector<uint8_t>& filtered, std::vector<uint8_t>& above,
                              std::size_t width, std::size_t bpp)
{
    // Bytes must be rebuilt from left to right, since each one reads the finished byte bpp places
    // before it.
    std::vector<uint8_t> row(width * bpp);
    for (std::size_t i = 0; i < row.size(); ++i) {
        // The first pixel has nothing to its left, so both left neighbours count as 0 there.
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int c = i >= bpp ? above[i - bpp] : 0;
        // The cast keeps the sum modulo 256, as PNG filtering requires: 200 + 100 gives 44.
        row[i] = static_cast<uint8_t>(filtered[i] + Predicted(filter, a, above[i], c));
    }
    // Bytes 1, 2, 3 become 0x010203. The top byte stays 0, and with bpp 4 the alpha is stepped
    // over.
    std::vector<uint32_t> words(width);
    for (std::size_t x = 0; x < width; ++x)
        words[x] = (uint32_t{row[bpp * x]} << 16) | (uint32_t{row[bpp * x + 1]} << 8) | row[bpp * x + 2];
    // The caller's above now holds this row, so a second call with the same vector unfilters the
    // next row down. A caller that still needs the old row must pass a copy.
    above = row;
    return words;
}

struct Rows
{
    std::vector<uint8_t> first, second; // filtered bytes, with the slack the vector loads may read
    std::vector<uint32_t> above;        // the words of the row above the first
    std::vector<uint8_t> aboveBytes;    // the same row's bytes, alpha among them
};

// Makes two filtered rows and the row over them, the latter in two forms: bytes for the twin and
// words for the code under test. The two forms must describe the same pixels, or the comparison
// means nothing.
Rows Draw(std::mt19937& random, std::size_t width, std::size_t bpp, bool extremes)
{
    Rows rows;
    const auto byte = [&] {
        // Only 0 and 255 makes Paeth's three distances tie often.
        return static_cast<uint8_t>(extremes ? (random() & 1) * 255 : random());
    };
    // Just the first width * bpp bytes are drawn; the slack stays zero. aboveBytes gets no slack
    // because the twin alone reads it, one byte at a time.
    rows.first.resize(width * bpp + kUnfilterSlack);
    rows.second.resize(width * bpp + kUnfilterSlack);
    for (std::size_t i = 0; i < width * bpp; ++i) {
        rows.first[i] = byte();
        rows.second[i] = byte();
    }
    rows.aboveBytes.resize(width * bpp);
    for (uint8_t& b : rows.aboveBytes)
        b = byte();
    rows.above.resize(width);
    for (std::size_t x = 0; x < width; ++x) {
        const uint8_t* p = rows.aboveBytes.data() + bpp * x;
        rows.above[x] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
    // The words leave alpha out, and the filters never mix it with the colours: its bytes above change nothing.
    return rows;
}

// Runs 1300 combinations: two pixel sizes, two kinds of bytes, 13 widths and 25 filter pairs. Each
// checks the pair function on both rows and the single-row function on the upper one.
TEST(PngUnfilter, RowPairsGiveTheTwinsWordsForEveryFilterPairAndWidth)
{
    if (!HasColourWordRows())
        GTEST_SKIP() << "no vector word rows on this processor";
    // A fixed seed and one generator for the whole test, so a failing combination comes back with
    // the same bytes on the next run, provided the loops keep their order.
    std::mt19937 random(26);
    for (const std::size_t bpp : {std::size_t{3}, std::size_t{4}})
        for (const bool extremes : {false, true})
            for (std::size_t width : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 250})
                for (int filter0 = 0; filter0 <= 4; ++filter0)
                    for (int filter1 = 0; filter1 <= 4; ++filter1) {
                        const std::string where = "bpp " + std::to_string(bpp) + ", width " + std::to_string(width) +
                                                  ", filters " + std::to_string(filter0) + " then " +
                                                  std::to_string(filter1) + (extremes ? ", bytes 0 and 255" : "");
                        Rows rows = Draw(random, width, bpp, extremes);
                        // A copy, since TwinRow overwrites it: after the first call it holds the
                        // upper row, which is what the lower row's filter must look up to.
                        std::vector<uint8_t> aboveBytes = rows.aboveBytes;
                        const std::vector<uint32_t> want0 = TwinRow(filter0, rows.first, aboveBytes, width, bpp);
                        const std::vector<uint32_t> want1 = TwinRow(filter1, rows.second, aboveBytes, width, bpp);

                        // Expected words have a zero top byte, so a word left unwritten keeps its
                        // 0xDE there and cannot pass as a right answer.
                        std::vector<uint32_t> got0(width, 0xDEADBEEFu), got1(width, 0xDEADBEEFu);
                        UnfilterColourWordRowPair(filter0, filter1, rows.first.data(), rows.second.data(),
                                                  rows.above.data(), got0.data(), got1.data(), width, bpp);
                        EXPECT_EQ(got0, want0) << where << ", the upper row";
                        EXPECT_EQ(got1, want1) << where << ", the lower row";

                        std::vector<uint32_t> single(width, 0xDEADBEEFu);
                        UnfilterColourWordRow(filter0, rows.first.data(), rows.above.data(), single.data(), width, bpp);
                        EXPECT_EQ(single, want0) << where << ", one row alone";
                    }
}

// ---- Whole pictures, on one thread and on several ----

enum class Filters { Mixed, Paeth, PaethEveryOther, Up, Average };

// bpp is the distance in bytes to the left neighbour, not the pixel's size in bits: it is 1 even
// where several pixels share a byte. That is why rowBytes is given apart: 7 pixels at 2 bits are
// 14 bits, so 2 bytes.
struct PictureCase
{
    const char* what;
    std::size_t width, height, bpp, rowBytes;
    // Chooses which result the tests look at: the finished colour words when true, the bytes
    // handed to expand when false.
    bool colourWords;
    Filters filters;
};

// A filter byte, random bytes and slack for each row, as the reader inflates them.
std::vector<uint8_t> FilteredPictureRows(const PictureCase& c, std::mt19937& random)
{
    // Row y starts at y * (rowBytes + 1), its filter byte first. The slack comes once, after the
    // last row.
    std::vector<uint8_t> raw((c.rowBytes + 1) * c.height + kUnfilterSlack, 0);
    for (std::size_t y = 0; y < c.height; ++y) {
        uint8_t* line = raw.data() + y * (c.rowBytes + 1);
        switch (c.filters) {
        case Filters::Mixed:
            line[0] = static_cast<uint8_t>(random() % 5);
            break;
        case Filters::Paeth:
            line[0] = 4;
            break;
        case Filters::PaethEveryOther:
            // Even rows are Paeth, and the odd rows between them run through the others: rows 1,
            // 3, 5 and 7 get filters 0, 1, 2 and 3, then the cycle repeats.
            line[0] = y % 2 == 0 ? 4 : static_cast<uint8_t>(y % 8 / 2);
            break;
        case Filters::Up:
            line[0] = 2;
            break;
        case Filters::Average:
            line[0] = 3;
            break;
        }
        // Starts at 1 to keep the filter byte just chosen.
        for (std::size_t i = 1; i <= c.rowBytes; ++i)
            line[i] = static_cast<uint8_t>(random());
    }
    return raw;
}

// Every row's bytes unfiltered one at a time.
std::vector<std::vector<uint8_t>> TwinPicture(const PictureCase& c, const uint8_t* raw)
{
    std::vector<std::vector<uint8_t>> rows;
    // The top row has no row over it, so its upper neighbours are all 0.
    std::vector<uint8_t> above(c.rowBytes, 0);
    for (std::size_t y = 0; y < c.height; ++y) {
        const uint8_t* line = raw + y * (c.rowBytes + 1);
        std::vector<uint8_t> row(c.rowBytes);
        for (std::size_t i = 0; i < c.rowBytes; ++i) {
            const int a = i >= c.bpp ? row[i - c.bpp] : 0;
            const int upperLeft = i >= c.bpp ? above[i - c.bpp] : 0;
            row[i] = static_cast<uint8_t>(line[1 + i] + Predicted(line[0], a, above[i], upperLeft));
        }
        rows.push_back(row);
        above = row;
    }
    return rows;
}

std::vector<uint32_t> TwinWords(const PictureCase& c, const std::vector<std::vector<uint8_t>>& rows)
{
    // Rows follow each other with no gap, so pixel x of row y is word y * width + x. A pixel needs
    // at least three bytes here, as the colour-word cases have.
    std::vector<uint32_t> words;
    for (const std::vector<uint8_t>& row : rows)
        for (std::size_t x = 0; x < c.width; ++x)
            words.push_back((uint32_t{row[c.bpp * x]} << 16) | (uint32_t{row[c.bpp * x + 1]} << 8) |
                            row[c.bpp * x + 2]);
    return words;
}

// What one run of UnfilterPicture left behind. ok starts false, so a result that was never filled
// in counts as a refusal.
struct Unfiltered
{
    bool ok = false;
    uint32_t seen = 0;
    std::vector<uint32_t> words;
    std::vector<std::vector<uint8_t>> bytes; // what expand was given, row by row
};

// inTail: the filtered rows in the tail of the words, as the reader places them where they fit.
Unfiltered UnfilterOn(const PictureCase& c, const std::vector<uint8_t>& raw, int threads, bool inTail)
{
    Unfiltered out;
    // With the rows in the tail the buffer is exactly the picture's size, so that the end of the
    // rows meets the end of the words. Otherwise there is one word more, taken off again before
    // the result is returned.
    out.words.assign(c.width * c.height + (inTail ? 0 : 1), 0xDEADBEEFu);
    // One empty slot for each row up front: expand then fills its own slot, whatever the row order
    // or thread, and the outer vector never has to move.
    out.bytes.assign(c.height, {});
    FilteredRows rows;
    rows.raw = raw.data();
    if (inTail) {
        // The subtraction cannot go below zero when FitsInTail holds: each row's words then exceed
        // its raw bytes by at least the slack, and raw holds the slack just once.
        uint8_t* tail = reinterpret_cast<uint8_t*>(out.words.data()) + 4 * c.width * c.height - raw.size();
        // Copied, not moved, because the words will overwrite these bytes and the caller uses raw
        // again for the next thread count.
        std::memcpy(tail, raw.data(), raw.size());
        rows.raw = tail;
    }
    rows.rowBytes = c.rowBytes;
    rows.bpp = c.bpp;
    rows.width = c.width;
    rows.height = c.height;
    rows.words = out.words.data();
    rows.colourWords = c.colourWords;
    // Leaves a trace of each call: the row's bytes, its number in the first word it was given, and
    // one bit for the row. Bits repeat every 32 rows, so row 32 shares bit 0 with row 0.
    rows.expand = [&out, &c](std::size_t y, const uint8_t* bytes, uint32_t* words) {
        out.bytes[y].assign(bytes, bytes + c.rowBytes);
        words[0] = static_cast<uint32_t>(y);
        return uint32_t{1} << (y % 32);
    };
    out.ok = UnfilterPicture(rows, threads, &out.seen);
    if (!inTail)
        out.words.pop_back();
    return out;
}

// The words' tail holds the rows when each row's words end before the next row's bytes begin, with the slack.
bool FitsInTail(const PictureCase& c)
{
    // The tightest spot is the last row but one: its words end one word stride before the buffer's
    // end, and the last row's bytes begin one raw stride plus the slack before it. RGBA at 8 bits
    // never fits, as 4 * width is less than 4 * width + 1.
    const std::size_t wordsStride = 4 * c.width, rawStride = c.rowBytes + 1;
    return wordsStride >= rawStride + kUnfilterSlack;
}

// Values go by position. rowBytes is width * bpp except for the packed greys, where it rounds up:
// 771 pixels at 4 bits take 386 bytes.
const PictureCase kPictureCases[] = {
    {"RGB, one pixel a row", 1, 9, 3, 3, true, Filters::Mixed},
    {"RGB, one row", 700, 1, 3, 2100, true, Filters::Paeth},
    {"RGB, two rows", 517, 2, 3, 1551, true, Filters::PaethEveryOther},
    {"RGB, two pixels a row", 2, 11, 3, 6, true, Filters::Paeth},
    {"RGB, three pixels a row", 3, 10, 3, 9, true, Filters::Mixed},
    {"RGB, odd width, mixed", 613, 23, 3, 1839, true, Filters::Mixed},
    {"RGB, a block wide", 256, 12, 3, 768, true, Filters::Paeth},
    {"RGB, a block and one", 257, 12, 3, 771, true, Filters::PaethEveryOther},
    {"RGB, Up", 515, 9, 3, 1545, true, Filters::Up},
    {"RGB, Average", 515, 9, 3, 1545, true, Filters::Average},
    {"RGBA, odd width, mixed", 611, 21, 4, 2444, true, Filters::Mixed},
    {"RGBA, Paeth", 1030, 8, 4, 4120, true, Filters::Paeth},
    {"RGBA, five pixels a row", 5, 14, 4, 20, true, Filters::PaethEveryOther},
    {"grey, odd width", 1001, 17, 1, 1001, false, Filters::Mixed},
    {"grey, one pixel a row", 1, 13, 1, 1, false, Filters::Paeth},
    {"grey at 2 bits, a byte and a part a row", 7, 10, 1, 2, false, Filters::Mixed},
    {"grey at 4 bits, odd width", 771, 9, 1, 386, false, Filters::Mixed},
    {"palette, Average", 999, 9, 1, 999, false, Filters::Average},
    {"grey and alpha", 389, 13, 2, 778, false, Filters::Mixed},
    {"RGB as bytes", 517, 11, 3, 1551, false, Filters::PaethEveryOther},
    {"RGBA as bytes", 97, 6, 4, 388, false, Filters::Mixed},
    {"RGB at 16 bits", 129, 12, 6, 774, false, Filters::Mixed},
    {"RGBA at 16 bits", 200, 7, 8, 1600, false, Filters::Paeth},
    // Long enough for the threads to work side by side, each a row or two under the other.
    {"RGB, many rows of Paeth pairs", 1500, 240, 3, 4500, true, Filters::PaethEveryOther},
    {"RGBA, many rows of Paeth", 1100, 200, 4, 4400, true, Filters::Paeth},
    {"RGB, many rows mixed", 1300, 200, 3, 3900, true, Filters::Mixed},
    {"grey, many rows", 3000, 200, 1, 3000, false, Filters::Mixed},
};

TEST(PngUnfilter, PicturesOnAnyNumberOfThreadsGiveTheTwinsRows)
{
    std::mt19937 random(2026);
    for (const PictureCase& c : kPictureCases) {
        // Passes over this case alone, so the pictures read as bytes are still tested on a
        // processor without vector word rows.
        if (c.colourWords && !HasColourWordRows())
            continue;
        // Drawn once for each case, so every thread count and both placements face the same bytes
        // and the same twin.
        const std::vector<uint8_t> raw = FilteredPictureRows(c, random);
        const std::vector<std::vector<uint8_t>> want = TwinPicture(c, raw.data());
        // The bits expand should have returned, all ORed together: 9 rows give 0x1FF, and 32 or
        // more set every bit.
        uint32_t wantSeen = 0;
        for (std::size_t y = 0; y < c.height; ++y)
            wantSeen |= uint32_t{1} << (y % 32);
        for (const bool inTail : {false, true}) {
            if (inTail && !FitsInTail(c))
                continue;
            for (const int threads : {1, 2, 3, 8}) {
                SCOPED_TRACE(std::string(c.what) + " on " + std::to_string(threads) + " threads" +
                             (inTail ? ", the rows in the words' tail" : ""));
                const Unfiltered got = UnfilterOn(c, raw, threads, inTail);
                ASSERT_TRUE(got.ok);
                if (c.colourWords) {
                    EXPECT_EQ(got.words, TwinWords(c, want));
                } else {
                    EXPECT_EQ(got.bytes, want);
                    EXPECT_EQ(got.seen, wantSeen);
                    // Row y must have been given the words at y * width; its number, written by
                    // expand, shows whether it was. The row's other words are not compared.
                    for (std::size_t y = 0; y < c.height; ++y)
                        EXPECT_EQ(got.words[y * c.width], y) << "row " << y << " expanded elsewhere";
                }
            }
        }
    }
}

TEST(PngUnfilter, AFilterByteAboveFourIsRefusedOnAnyNumberOfThreads)
{
    std::mt19937 random(5);
    // The bad byte on a row alone, on the lower row of a Paeth pair, and on the last row.
    for (const bool colourWords : {true, false}) {
        if (colourWords && !HasColourWordRows())
            continue;
        // Every row starts as Up; the loop below then alters two filter bytes in a freshly drawn
        // picture.
        const PictureCase c{"", 600, 9, 3, 1800, colourWords, Filters::Up};
        for (const std::size_t bad : {std::size_t{2}, std::size_t{5}, std::size_t{8}}) {
            std::vector<uint8_t> raw = FilteredPictureRows(c, random);
            // The row before the bad one becomes Paeth, and the bad row gets 7, 10 or 13, for rows
            // 2, 5 and 8.
            raw[(bad - 1) * (c.rowBytes + 1)] = 4;
            raw[bad * (c.rowBytes + 1)] = static_cast<uint8_t>(5 + bad);
            for (const int threads : {1, 2, 8}) {
                SCOPED_TRACE("filter byte " + std::to_string(5 + bad) + " on row " + std::to_string(bad) + ", " +
                             std::to_string(threads) + " threads" + (colourWords ? ", words" : ", bytes"));
                EXPECT_FALSE(UnfilterOn(c, raw, threads, false).ok);
            }
        }
    }
}

// Asks for eight threads under each limit in turn, in a child process so that the limits do not
// touch this one. The input and the expected rows are made beforehand, outside the limits.
TEST(PngUnfilter, APictureWhereNoThreadCanStartGetsTheSameRows)
{
    std::mt19937 random(7);
    const PictureCase cases[] = {{"RGB", 613, 23, 3, 1839, true, Filters::Mixed},
                                 {"grey", 1001, 17, 1, 1001, false, Filters::Mixed}};
    for (const PictureCase& c : cases) {
        if (c.colourWords && !HasColourWordRows())
            continue;
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> raw = FilteredPictureRows(c, random);
        const std::vector<std::vector<uint8_t>> want = TwinPicture(c, raw.data());
        for (const NamedLimits& limits : ThreadStartLimits()) {
            SCOPED_TRACE(limits.what);
            // The child answers with a string: empty when the rows match, otherwise a word for
            // what went wrong.
            const ChildRun run = RunInChild(
                [&] {
                    const Unfiltered got = UnfilterOn(c, raw, 8, false);
                    if (!got.ok)
                        return std::string("refused");
                    if (c.colourWords ? got.words != TwinWords(c, want) : got.bytes != want)
                        return std::string("other rows");
                    return std::string();
                },
                true, limits.limits);
            // Checked first, since an empty output means success only if the child ran to its end.
            ASSERT_TRUE(run.exited) << run.output;
            EXPECT_EQ(run.output, "");
        }
    }
}

} // namespace
