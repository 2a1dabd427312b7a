// Our PNG reader beside Qt's: the same words for every colour type, bit depth, row filter and odd size where Qt's
// are right; damaged files refused, never passed to another reader. tests/imageio/libpng/ holds it to libpng over
// every kind of file.

#include "childprocess.h"
#include "imageio/imageio.h"
#include "imageio/pngbytes.h"
#include "imageio/pngreader.h"
#include "imageio/support.h"
#include "imaging/pagewarmer.h"
#include "support/pictureproblem.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A budget in bytes: 1,073,741,824. The largest picture generated here, 1448 x 1449, needs
// 8,392,608 bytes of words and stays far below it, while the 20000 x 20000 fixture would need
// 1,600,000,000 and goes over.
constexpr uint64_t kBudget = uint64_t{1} << 30;

// The buffer starts at the worst-case bound for this input, so the compressor cannot run out of
// room, and is then shrunk to the size it reports. What comes out is a whole zlib stream, with
// header and Adler-32.
Bytes Zlib(const Bytes& raw)
{
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    Bytes out(libdeflate_zlib_compress_bound(compressor, raw.size()));
    out.resize(libdeflate_zlib_compress(compressor, raw.data(), raw.size(), out.data(), out.size()));
    libdeflate_free_compressor(compressor);
    return out;
}

// Samples per pixel: 3 for RGB, 2 for grey with alpha, 4 for RGB with alpha. Grey (0) and palette
// indices (3) share the final 1.
int Channels(int colourType)
{
    return colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
}

// Ties go to a, then b, then c, and an encoder and a decoder must agree on that order. With a =
// 10, b = 25, c = 20, p is 15 and the distances are 5, 10 and 5: a wins the tie and the result is
// 10, not 20.
uint8_t PaethPredictor(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// A PNG as an encoder writes it: the rows' bytes filtered with the given filter (5: the five in turn, 6: one drawn
// for each row, so that every pair of neighbours occurs),
// deflated, split into IDAT chunks of idatSize bytes.
struct PngShape
{
    int32_t width = 1;
    int32_t height = 1;
    int colourType = 2;
    int bitDepth = 8;
    int filter = 0;
    uint32_t seed = 1;
    // Must not be zero, because Assemble advances through the compressed data by this step.
    std::size_t idatSize = 1000;
    // Looked at only for colour type 3.
    bool transparency = false; // a tRNS chunk after the palette
};

// The parts are kept separate so that a test can alter the header or the filtered rows and still
// assemble a file whose CRCs and zlib checksum match the altered content.
struct Built
{
    Bytes header; // signature, IHDR and PLTE/tRNS
    Bytes raw;    // filtered rows with their filter bytes, before deflate
    // Without the filter byte, so row y starts at y * (rowBytes + 1) in raw.
    std::size_t rowBytes = 0;
};

// Makes the unfiltered rows first and then filters them from their own true bytes, so the pixels
// depend on the shape and its seed, and the same shape gives the same file again.
Built Prepare(const PngShape& shape)
{
    Built built;
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    built.header.assign(signature, signature + 8);
    Bytes ihdr;
    Put32(ihdr, static_cast<uint32_t>(shape.width));
    Put32(ihdr, static_cast<uint32_t>(shape.height));
    ihdr.insert(ihdr.end(), {static_cast<uint8_t>(shape.bitDepth), static_cast<uint8_t>(shape.colourType), 0, 0, 0});
    PutChunk(built.header, "IHDR", ihdr);

    // One generator feeds the palette, the alpha values and then the rows, so for a palette
    // picture switching on transparency also changes the noise in the rows.
    std::mt19937 random(shape.seed);
    // As many entries as the bit depth can index, 16 at 4 bits for example, so that no pixel
    // points past the palette.
    const int entries = shape.bitDepth == 8 ? 256 : 1 << shape.bitDepth;
    if (shape.colourType == 3) {
        Bytes palette(static_cast<std::size_t>(3 * entries));
        for (uint8_t& b : palette)
            b = static_cast<uint8_t>(random());
        PutChunk(built.header, "PLTE", palette);
        if (shape.transparency) {
            // More than half of the entries but not always all of them: 2 of 2 at 1 bit, 9 of 16
            // at 4 bits, 129 of 256 at 8 bits. PNG treats palette entries beyond the end of tRNS
            // as opaque.
            Bytes alpha(static_cast<std::size_t>(entries / 2 + 1));
            for (uint8_t& b : alpha)
                b = static_cast<uint8_t>(random());
            PutChunk(built.header, "tRNS", alpha);
        }
    }

    // Filters look back by whole pixels, but by at least one byte: 3 for 8-bit RGB, and 1 for a
    // 1-bit picture, where the division gives 0.
    const std::size_t bpp = static_cast<std::size_t>(std::max(1, Channels(shape.colourType) * shape.bitDepth / 8));
    // Rounded up to whole bytes: 13 pixels of 1 bit give (13 + 7) / 8 = 2. The filters work on
    // these packed bytes, not on pixels.
    built.rowBytes = (static_cast<std::size_t>(shape.width) * Channels(shape.colourType) * shape.bitDepth + 7) / 8;
    // The row above the first one counts as zeros, as PNG prescribes for the filters that look up.
    Bytes prior(built.rowBytes, 0);
    for (int32_t y = 0; y < shape.height; ++y) {
        // Smooth with a little noise, so that every predictor has something to predict.
        Bytes row(built.rowBytes);
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<uint8_t>(3 * i + 5 * y + random() % 7);
        // Clears the bits after the last pixel. With 3 pixels of 2 bits, 6 bits are used, and the
        // mask 0xFF << 2 keeps them and zeroes the two low ones.
        if (shape.bitDepth < 8 && shape.width * shape.bitDepth % 8 != 0)
            row.back() &= static_cast<uint8_t>(0xFF << (8 - shape.width * shape.bitDepth % 8));
        const int filter = shape.filter == 5   ? y % 5
                           : shape.filter == 6 ? static_cast<int>(random() % 5)
                                               : shape.filter;
        built.raw.push_back(static_cast<uint8_t>(filter));
        for (std::size_t i = 0; i < row.size(); ++i) {
            // a, b and c are the bytes to the left, above and above left, taken from the
            // unfiltered rows, because those are what a decoder has rebuilt by the time it needs
            // them. Left of the first pixel they are 0.
            const int a = i >= bpp ? row[i - bpp] : 0;
            const int b = prior[i];
            const int c = i >= bpp ? prior[i - bpp] : 0;
            const int predicted = filter == 1   ? a
                                  : filter == 2 ? b
                                  : filter == 3 ? (a + b) / 2
                                  : filter == 4 ? PaethPredictor(a, b, c)
                                                : 0;
            // The difference is kept modulo 256: a byte of 3 predicted as 10 is stored as 249, and
            // a decoder's addition wraps back to 3.
            built.raw.push_back(static_cast<uint8_t>(row[i] - predicted));
        }
        prior = row;
    }
    return built;
}

// Chunks are cut at fixed steps without regard to rows, the last one taking the rest: 2500 bytes
// at a step of 1000 give 1000, 1000 and 500. Empty compressed data gives a file with no IDAT at
// all, which one of the damage cases relies on.
Bytes Assemble(const Bytes& header, const Bytes& compressed, std::size_t idatSize)
{
    Bytes file = header;
    for (std::size_t at = 0; at < compressed.size(); at += idatSize)
        PutChunk(file, "IDAT",
                 Bytes(compressed.begin() + static_cast<std::ptrdiff_t>(at),
                       compressed.begin() + static_cast<std::ptrdiff_t>(std::min(compressed.size(), at + idatSize))));
    PutChunk(file, "IEND", {});
    return file;
}

Bytes BuildPng(const PngShape& shape)
{
    const Built built = Prepare(shape);
    return Assemble(built.header, Zlib(built.raw), shape.idatSize);
}

QByteArray AsQt(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The reference for the comparisons. Naming the format fixes which of Qt's decoders is used, and
// FromQImage turns its picture into the words our reader has to match.
Picture QtWords(const Bytes& file)
{
    QByteArray data = AsQt(file);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return FromQImage(reader.read());
}

// file read in pieces of at most step bytes, as a device may give them; gives only the first cut bytes.
std::optional<PngReadResult> ReadFile(const Bytes& file, uint64_t fileSize, std::size_t cut, uint64_t budget = kBudget,
                                      std::size_t step = 4093)
{
    std::size_t at = 0;
    const PngFileRead read = [&](uint8_t* to, std::size_t size) {
        const std::size_t n = std::min({size, step, std::min(cut, file.size()) - at});
        std::memcpy(to, file.data() + at, n);
        at += n;
        return n;
    };
    return ReadPngFile(read, fileSize, budget);
}

// With the whole budget, joining the image data in the file's own bytes, or reading the file into the picture's own
// room, gives the same answer and words as in a copy.
PngReadResult Read(const Bytes& file, uint64_t budget = kBudget)
{
    PngReadResult read = ReadPng(file.data(), file.size(), budget);
    if (budget == kBudget) {
        Bytes own = file;
        const PngReadResult inPlace = ReadPngInPlace(own.data(), own.size(), budget);
        EXPECT_EQ(inPlace.status, read.status);
        EXPECT_EQ(inPlace.picture, read.picture);
        if (const std::optional<PngReadResult> inRoom = ReadFile(file, file.size(), file.size())) {
            EXPECT_EQ(inRoom->status, read.status);
            EXPECT_EQ(inRoom->picture, read.picture);
            EXPECT_EQ(inRoom->picture.PixelCount(), read.picture.PixelCount()) << "the room given back";
        } else {
            EXPECT_NE(read.status, PngReadStatus::Decoded) << "only a head the whole read refuses is left to it";
        }
    }
    return read;
}

std::string Describe(const PngShape& s)
{
    return "colour type " + std::to_string(s.colourType) + ", " + std::to_string(s.bitDepth) + " bits, filter " +
           std::to_string(s.filter) + ", " + std::to_string(s.width) + " x " + std::to_string(s.height) +
           (s.transparency ? ", tRNS" : "");
}

} // namespace

TEST(PngReader, GivesQtsWordsForEveryColourTypeFilterAndSize)
{
    struct Format
    {
        int colourType, bitDepth;
    };
    const Format formats[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {2, 8}, {3, 1}, {3, 2}, {3, 4}, {3, 8}, {4, 8}, {6, 8}};
    struct Size
    {
        int32_t width, height;
    };
    // 1 x 1, a single column and a single row, widths that leave a partly filled last byte at 1, 2 and 4 bits.
    const Size sizes[] = {{1, 1}, {1, 9}, {9, 1}, {3, 4}, {13, 7}, {30, 5}, {67, 6}};
    uint32_t seed = 1;
    for (const Format& format : formats)
        for (int filter = 0; filter <= 6; ++filter)
            for (const Size& size : sizes) {
                PngShape shape;
                shape.colourType = format.colourType;
                shape.bitDepth = format.bitDepth;
                shape.filter = filter;
                shape.width = size.width;
                shape.height = size.height;
                shape.seed = seed++;
                shape.idatSize = 1 + seed % 50; // many small IDAT chunks as well as one
                SCOPED_TRACE(Describe(shape));
                const Bytes file = BuildPng(shape);
                const Picture expected = QtWords(file);
                ASSERT_FALSE(expected.IsEmpty());
                const PngReadResult read = Read(file);
                ASSERT_EQ(read.status, PngReadStatus::Decoded);
                EXPECT_EQ(read.picture, expected);
                const LoadResult loaded = LoadPictureFromBytes(AsQt(file), QStringLiteral("generated.png"));
                ASSERT_TRUE(loaded.ok) << Described(loaded.problem);
                EXPECT_EQ(loaded.picture, expected);
            }
}

TEST(PngReader, LongRowsTakeTheVectorPathsAndKeepQtsWords)
{
    for (const int colourType : {2, 6})
        for (int filter = 0; filter <= 6; ++filter) {
            PngShape shape;
            shape.colourType = colourType;
            shape.filter = filter;
            // Rows of 3003 or 4004 bytes. Neither is a multiple of 16, so a loop over 16-byte
            // blocks also has a remainder to finish.
            shape.width = 1001;
            // Twelve rows take filter setting 5 through its cycle twice. Setting 6 draws at random
            // from 25 ordered pairs of neighbouring filters, and 101 rows give it 100 such pairs.
            shape.height = filter == 6 ? 101 : 12;
            shape.seed = static_cast<uint32_t>(100 + filter);
            SCOPED_TRACE(Describe(shape));
            const Bytes file = BuildPng(shape);
            const PngReadResult read = Read(file);
            ASSERT_EQ(read.status, PngReadStatus::Decoded);
            EXPECT_EQ(read.picture, QtWords(file));
        }
}

TEST(PngReader, PicturesWhosePagesAreWarmedAheadKeepQtsWordsOrAreRefusedWhole)
{
    // From 8 MB of words on, a second thread faults the picture's pages in while the data is inflated.
    for (const int colourType : {2, 6}) {
        PngShape shape;
        shape.colourType = colourType;
        shape.filter = 6;
        shape.width = 1448;
        // Just over the threshold: 1448 x 1449 x 4 is 8,392,608 bytes against 8,388,608 for 8 MiB.
        // One row fewer would give 8,386,816 and fall below it.
        shape.height = 1449;
        shape.seed = static_cast<uint32_t>(300 + colourType);
        shape.idatSize = 8192;
        SCOPED_TRACE(Describe(shape));
        const Built built = Prepare(shape);
        const Bytes compressed = Zlib(built.raw);
        const Bytes file = Assemble(built.header, compressed, shape.idatSize);
        const PngReadResult read = Read(file);
        ASSERT_EQ(read.status, PngReadStatus::Decoded);
        EXPECT_EQ(read.picture, QtWords(file));

        // Found out only once the warmer is at work: the stream ends without its checksum.
        const Bytes cutStream(compressed.begin(), compressed.end() - 4);
        // Assemble computes fresh CRCs for the cut stream, so the chunks themselves are in order
        // and the damage shows only in the zlib layer, after the rows' data.
        const Bytes cutFile = Assemble(built.header, cutStream, shape.idatSize);
        const PngReadResult cut = Read(cutFile);
        EXPECT_EQ(cut.status, PngReadStatus::Damaged);
        EXPECT_TRUE(cut.picture.IsEmpty());

        // Where no thread can be had, the reader faults the pages in itself, with the same outcome.
        ChildLimits noThreads;
        noThreads.processes = 0;
        noThreads.timeoutSeconds = 60;
        // The child answers with an empty string when all went well and otherwise with the reason,
        // which the checks below then print. Working in a child keeps the thread limit away from
        // the tests that follow.
        const ChildRun run = RunInChild(
            [&] {
                // Declared before the warmer, so that it is destroyed after it and the memory
                // outlives whatever works on it.
                PixelWords probe(std::size_t{1} << 20);
                PageWarmer warmer;
                // Proves that the limit really holds. If a thread could still be started, the two
                // reads below would pass without having tried the path without one.
                if (warmer.Start({{probe.data(), probe.size() * 4, false}}))
                    return std::string("a thread started all the same");
                if (Read(file).picture != read.picture)
                    return std::string("other words without the warmer");
                if (Read(cutFile).status != PngReadStatus::Damaged)
                    return std::string("the cut file was not refused without the warmer");
                return std::string();
            },
            true, noThreads);
        ASSERT_TRUE(run.exited) << run.output;
        EXPECT_EQ(run.output, "");
    }
}

TEST(PngReader, PaletteUnderTransparencyKeepsItsColours)
{
    for (const int bitDepth : {1, 4, 8}) {
        PngShape shape;
        shape.colourType = 3;
        shape.bitDepth = bitDepth;
        shape.width = 21;
        shape.height = 5;
        // With five rows, each of the five filters is used exactly once.
        shape.filter = 5;
        shape.transparency = true;
        SCOPED_TRACE(Describe(shape));
        const Bytes file = BuildPng(shape);
        const PngReadResult read = Read(file);
        ASSERT_EQ(read.status, PngReadStatus::Decoded);
        EXPECT_EQ(read.picture, QtWords(file));
    }
}

TEST(PngReader, EveryFixtureReadsAsQtReadsItUnlessColourKeyed)
{
    const QStringList names = QDir(DataPath("")).entryList({QStringLiteral("*.png")}, QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray data = ReadBytes(DataPath(name.toUtf8().constData()));
        const Bytes file(data.begin(), data.end());
        const PngReadResult read = Read(file, uint64_t{64} << 20);
        QImageReader reader(DataPath(name.toUtf8().constData()));
        const QImage qt = reader.read();
        switch (read.status) {
        case PngReadStatus::Decoded:
            // Qt's reader loads a colour key's pixels wrong: those files have their words in the load tests.
            if (!read.transparency || read.header.colourType == 3 || read.header.colourType >= 4) {
                EXPECT_EQ(read.picture, FromQImage(qt));
            }
            break;
        case PngReadStatus::NotPng:
        case PngReadStatus::Damaged:
        case PngReadStatus::TooBig:
            EXPECT_TRUE(qt.isNull());
            break;
        case PngReadStatus::OutOfMemory:
            ADD_FAILURE();
            break;
        }
    }
}

TEST(PngReader, DamagedFilesAreRefusedWhole)
{
    PngShape shape;
    shape.width = 40;
    shape.height = 30;
    shape.filter = 5;
    const Built built = Prepare(shape);
    const Bytes compressed = Zlib(built.raw);
    const Bytes good = Assemble(built.header, compressed, 100000);
    ASSERT_EQ(Read(good).status, PngReadStatus::Decoded);
    const std::size_t idatData = built.header.size() + 8; // first byte of the IDAT chunk's data

    auto withByte = [&](std::size_t at, uint8_t value) {
        Bytes file = good;
        file[at] = value;
        return file;
    };
    auto rawWith = [&](Bytes raw) { return Assemble(built.header, Zlib(raw), 100000); };
    Bytes shortRaw(built.raw.begin(), built.raw.end() - static_cast<std::ptrdiff_t>(built.rowBytes + 1));
    Bytes longRaw = built.raw;
    longRaw.insert(longRaw.end(), built.raw.begin(),
                   built.raw.begin() + static_cast<std::ptrdiff_t>(built.rowBytes + 1));
    Bytes badFilter = built.raw;
    badFilter[(built.rowBytes + 1) * 7] = 5;
    Bytes trailing = compressed;
    trailing.insert(trailing.end(), {0, 0, 0, 0});
    Bytes withText = built.header;
    PutChunk(withText, "tEXt", Bytes{'a', 0, 'b'});
    withText.back() ^= 1; // the tEXt chunk's CRC
    const Bytes badAncillaryCrc = Assemble(withText, compressed, 100000);
    Bytes noEnd = good;
    noEnd.resize(noEnd.size() - 12);
    Bytes emptyIdat = built.header;
    PutChunk(emptyIdat, "IDAT", {});
    PutChunk(emptyIdat, "IDAT", {});
    PutChunk(emptyIdat, "IEND", {});
    Bytes idatApart = built.header;
    const std::size_t half = compressed.size() / 2;
    PutChunk(idatApart, "IDAT", Bytes(compressed.begin(), compressed.begin() + std::ptrdiff_t(half)));
    PutChunk(idatApart, "tEXt", Bytes{'a', 0, 'b'});
    PutChunk(idatApart, "IDAT", Bytes(compressed.begin() + std::ptrdiff_t(half), compressed.end()));
    PutChunk(idatApart, "IEND", {});
    // A chunk before the image data, or header fields (byte at, value; a second pair for the colour type) with
    // the header's CRC made right again.
    auto withChunk = [&](const char* type, const Bytes& data) {
        Bytes header = built.header;
        PutChunk(header, type, data);
        return Assemble(header, compressed, 100000);
    };
    auto withHeader = [&](std::size_t at, uint8_t value, std::size_t at2, uint8_t value2) {
        Bytes file = good;
        file[at] = value;
        file[at2] = value2;
        const uint32_t crc = libdeflate_crc32(0, file.data() + 12, 17);
        for (int k = 0; k < 4; ++k)
            file[29 + std::size_t(k)] = static_cast<uint8_t>(crc >> (24 - 8 * k));
        return file;
    };

    struct Row
    {
        const char* what;
        Bytes file;
    };
    const std::vector<Row> rows = {
        {"a wrong CRC on IDAT", withByte(good.size() - 13, static_cast<uint8_t>(good[good.size() - 13] ^ 0x40))},
        {"a wrong CRC on an ancillary chunk", badAncillaryCrc},
        {"a flipped bit in the compressed data",
         withByte(idatData + 40, static_cast<uint8_t>(good[idatData + 40] ^ 4))},
        {"an IDAT cut short", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(idatData + 50))},
        {"a row too few", rawWith(shortRaw)},
        {"a row too many", rawWith(longRaw)},
        {"data after the zlib stream", Assemble(built.header, trailing, 100000)},
        {"a filter type 5", rawWith(badFilter)},
        {"no IEND", noEnd},
        {"an IHDR cut short", Bytes(good.begin(), good.begin() + 20)},
        {"no IDAT", Assemble(built.header, {}, 1)},
        {"every IDAT empty", emptyIdat},
        {"IDAT chunks apart", idatApart},
        {"a second IHDR", withChunk("IHDR", Bytes(good.begin() + 16, good.begin() + 29))},
        {"an unknown critical chunk", withChunk("ABCD", Bytes{1, 2, 3})},
        {"bit depth 16 for a palette", withHeader(24, 16, 25, 3)},
        {"colour type 5", withHeader(25, 5, 25, 5)},
        {"interlace method 2", withHeader(28, 2, 28, 2)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const PngReadResult read = Read(row.file);
        EXPECT_EQ(read.status, PngReadStatus::Damaged);
        EXPECT_TRUE(read.picture.IsEmpty());
        const LoadResult loaded = LoadPictureFromBytes(AsQt(row.file), QStringLiteral("damaged.png"));
        EXPECT_FALSE(loaded.ok);
        EXPECT_TRUE(loaded.picture.IsEmpty());
        EXPECT_EQ(loaded.name, QStringLiteral("damaged.png"));
        EXPECT_EQ(Described(loaded.problem), "Truncated");
    }
}

// A file read into its picture's room: the rows behind a file larger than the room the words leave, or in the words'
// own tail; a file cut or grown while it is read is refused, never read past the size it had.
TEST(PngReader, AFileReadIntoItsPicturesRoomGivesTheSameWords)
{
    PngShape shape;
    shape.width = 40;
    shape.height = 30;
    shape.filter = 6;
    const Built built = Prepare(shape);
    const Bytes compressed = Zlib(built.raw);
    const Bytes plain = Assemble(built.header, compressed, 700);
    Bytes padded = built.header; // ancillary chunks larger than the whole picture, before and after the rows
    PutChunk(padded, "tEXt", Bytes(9000, 'a'));
    const Bytes rows = Assemble({}, compressed, 700);
    padded.insert(padded.end(), rows.begin(), rows.end() - 12);
    PutChunk(padded, "zzZz", Bytes(5000, 'b'));
    PutChunk(padded, "IEND", {});
    const PngReadResult expected = ReadPng(plain.data(), plain.size(), kBudget);
    ASSERT_EQ(expected.status, PngReadStatus::Decoded);
    ASSERT_EQ(ReadPng(padded.data(), padded.size(), kBudget).picture, expected.picture);

    struct Case
    {
        const char* what;
        const Bytes& file;
        int64_t sizeChange; // the size told beside the file's own
        int64_t cut;        // bytes the read gives short of the file's
        std::size_t step;
        PngReadStatus status;
    };
    const Case cases[] = {
        {"rows in the words' tail", plain, 0, 0, 4093, PngReadStatus::Decoded},
        {"a byte at a time", plain, 0, 0, 1, PngReadStatus::Decoded},
        {"rows behind a file larger than the room", padded, 0, 0, 4093, PngReadStatus::Decoded},
        {"cut in the rows", plain, 0, 300, 4093, PngReadStatus::Damaged},
        {"cut in IEND", padded, 0, 1, 4093, PngReadStatus::Damaged},
        {"grown while read", plain, -12, 0, 4093, PngReadStatus::Damaged},
        {"told larger than it is", padded, 5000, 0, 4093, PngReadStatus::Decoded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<PngReadResult> read =
            ReadFile(c.file, uint64_t(int64_t(c.file.size()) + c.sizeChange),
                     std::size_t(int64_t(c.file.size()) - c.cut), kBudget, c.step);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->status, c.status);
        if (c.status == PngReadStatus::Decoded) {
            EXPECT_EQ(read->picture, expected.picture);
            EXPECT_EQ(read->picture.Words().size(), std::size_t(40 * 30));
        } else {
            EXPECT_TRUE(read->picture.IsEmpty());
        }
    }
    // What only the whole read refuses or reads is left to it, with nothing but the head read.
    EXPECT_FALSE(ReadFile(plain, plain.size(), 20).has_value()) << "no whole head";
    EXPECT_FALSE(ReadFile(plain, plain.size(), plain.size(), 40 * 30 * 4 - 1).has_value()) << "over the budget";
    Bytes notPng = plain;
    notPng[1] = 'Q';
    EXPECT_FALSE(ReadFile(notPng, notPng.size(), notPng.size()).has_value()) << "no signature";
}

TEST(PngReader, PalettesThatDoNotCoverTheirIndicesAreRefused)
{
    PngShape shape;
    shape.colourType = 3;
    shape.bitDepth = 8;
    shape.width = 16;
    shape.height = 4;
    Built built = Prepare(shape);
    // A palette of 4 entries for indices up to 255.
    Bytes header(built.header.begin(), built.header.begin() + 33);
    PutChunk(header, "PLTE", Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const Bytes file = Assemble(header, Zlib(built.raw), 1000);
    EXPECT_EQ(Read(file).status, PngReadStatus::Damaged);
    const LoadResult loaded = LoadPictureFromBytes(AsQt(file), QStringLiteral("short.png"));
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.name, QStringLiteral("short.png"));
    EXPECT_EQ(Described(loaded.problem), "Truncated");

    // The same palette for indices that stay below 4 is whole.
    for (std::size_t i = 0; i < built.raw.size(); ++i)
        if (i % (built.rowBytes + 1) != 0)
            built.raw[i] = 0; // filter None on the first row, then nothing but index 0 in every filter
    const PngReadResult covered = Read(Assemble(header, Zlib(built.raw), 1000));
    ASSERT_EQ(covered.status, PngReadStatus::Decoded);
    EXPECT_EQ(covered.picture.At(0, 0), 0x010203u);
}

TEST(PngReader, BudgetCountsTheWordsAndTheReadersOwnBuffers)
{
    for (const int colourType : {2, 0}) {
        SCOPED_TRACE(colourType);
        PngShape shape;
        shape.colourType = colourType;
        shape.width = 64;
        shape.height = 64;
        shape.idatSize = 100; // joined before they are inflated
        const Bytes file = BuildPng(shape);
        const uint64_t words = 64 * 64 * 4;
        EXPECT_EQ(Read(file, words - 1).status, PngReadStatus::TooBig);
        const PngReadResult buffers = Read(file, words);
        EXPECT_EQ(buffers.status, PngReadStatus::TooBig);
        ASSERT_GT(buffers.readerBytes, 0u);
        EXPECT_EQ(Read(file, words + buffers.readerBytes - 1).status, PngReadStatus::TooBig);
        EXPECT_EQ(Read(file, words + buffers.readerBytes).status, PngReadStatus::Decoded);
        // Joined in the file's own bytes, the chunks need no buffer of their own.
        Bytes own = file;
        const PngReadResult inPlace = ReadPngInPlace(own.data(), own.size(), words);
        ASSERT_EQ(inPlace.status, PngReadStatus::TooBig);
        EXPECT_LT(inPlace.readerBytes, buffers.readerBytes);
        own = file;
        EXPECT_EQ(ReadPngInPlace(own.data(), own.size(), words + inPlace.readerBytes).status, PngReadStatus::Decoded);
        own = file;
        EXPECT_EQ(ReadPngInPlace(own.data(), own.size(), words + inPlace.readerBytes - 1).status,
                  PngReadStatus::TooBig);
    }

    const QByteArray bomb = ReadBytes(DataPath("too-big-20000x20000.png"));
    const PngReadResult read =
        ReadPng(reinterpret_cast<const uint8_t*>(bomb.constData()), static_cast<std::size_t>(bomb.size()), kBudget);
    EXPECT_EQ(read.status, PngReadStatus::TooBig);
    EXPECT_EQ(read.header.width, 20000);
    EXPECT_TRUE(read.picture.IsEmpty());
}
