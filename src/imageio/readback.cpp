/*
 * Checks that a written picture file gives back the colours it was made from, and names the first
 * mismatch if it does not. BMP rows are streamed and compared in blocks. A PNG with a known layout
 * is first tried band by band; if that does not confirm a match, the loader decodes the whole file
 * and the two pictures are compared. Each path moves the device's position, so each seeks for
 * itself before reading.
 */
#include "imageio/readback.h"

#include "imageio/blockpipeline.h"
#include "imageio/bmpreader.h"
#include "imageio/imageio_internal.h"
#include "imageio/load.h"
#include "imageio/pngbandcheck.h"
#include "imageio/pngreader.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

using imageio_internal::ColourMask;
using imageio_internal::PngWithinBudget;

namespace {

// The size read back comes first, then the one expected: a 4 x 3 file for a 4 x 5 picture gives 4,
// 3, 4, 5.
PictureProblem OtherSize(int32_t width, int32_t height, const Picture& picture)
{
    PictureProblem problem = Problem(PictureProblemKind::OtherSize);
    problem.figures = {width, height, picture.Width(), picture.Height()};
    return problem;
}

PictureProblem OtherColours(int32_t x, int32_t y)
{
    PictureProblem problem = Problem(PictureProblemKind::OtherColours);
    problem.figures = {x, y, 0, 0};
    return problem;
}

PictureProblem CannotReadBack(PictureProblem why)
{
    PictureProblem problem = Problem(PictureProblemKind::CannotReadBack);
    problem.causes = {std::move(why)};
    return problem;
}

// The first pixel at or after from whose colour differs; width when none does.
int32_t FirstDifference(const uint32_t* got, const uint32_t* expected, int32_t width)
{
    // A whole row at once first: the loop without an early exit vectorises.
    uint32_t any = 0;
    // Differences are gathered with OR, so one differing pixel leaves any non-zero; bits outside
    // ColourMask do not count.
    for (int32_t i = 0; i < width; ++i)
        any |= (got[i] ^ expected[i]) & ColourMask;
    if (any == 0)
        return width;
    // This search needs no bound: any was not 0, so a differing pixel lies before width.
    int32_t i = 0;
    while (((got[i] ^ expected[i]) & ColourMask) == 0)
        ++i;
    return i;
}

PictureProblem CompareDecoded(const Picture& readBack, const Picture& picture)
{
    // Sizes go first, because the loop below uses picture's width and height for the rows of both.
    if (readBack.Width() != picture.Width() || readBack.Height() != picture.Height())
        return OtherSize(readBack.Width(), readBack.Height(), picture);
    for (int32_t y = 0; y < picture.Height(); ++y)
        if (const int32_t x = FirstDifference(readBack.ScanLine(y), picture.ScanLine(y), picture.Width());
            x < picture.Width())
            return OtherColours(x, y);
    return {};
}

// The rows read a block at a time and compared with the picture's as they come, a block ahead on a second thread
// for a large file, as the loader reads them.
PictureProblem CompareBmp(QIODevice* written, const Picture& picture)
{
    // One answer for a failed seek, a header that cannot be used and rows that end early.
    const PictureProblem unreadable = CannotReadBack(Problem(PictureProblemKind::Truncated));
    if (!written->seek(0))
        return unreadable;
    const QByteArray head = written->read(64);
    BmpLayout layout;
    if (!ReadBmpLayout(reinterpret_cast<const uint8_t*>(head.constData()), std::size_t(head.size()),
                       uint64_t(written->size()), &layout))
        return unreadable;
    if (layout.width != picture.Width() || layout.height != picture.Height())
        return OtherSize(layout.width, layout.height, picture);
    // Blocks of about 1 MiB, but at least one row. With a stride of 3000 and 1000 rows, that is
    // 349 rows at once and 3 blocks, the last holding 302.
    const int32_t rowsAtOnce = int32_t(std::max<std::size_t>(1, (std::size_t(1) << 20) / layout.stride));
    const int32_t blocks = (layout.height + rowsAtOnce - 1) / rowsAtOnce;
    const std::size_t blockBytes = std::size_t(std::min(rowsAtOnce, layout.height)) * layout.stride;
    if (!written->seek(qint64(layout.offset)))
        return unreadable;
    const auto rowsIn = [&](int32_t k) { return std::min(rowsAtOnce, layout.height - k * rowsAtOnce); };
    bool cut = false;
    const auto read = [&](int32_t k, uint8_t* block) {
        const qint64 want = qint64(rowsIn(k)) * qint64(layout.stride);
        // Both a short read and a mismatch end the loop with false; cut tells them apart
        // afterwards.
        cut = written->read(reinterpret_cast<char*>(block), want) != want;
        return !cut;
    };
    const std::unique_ptr<uint32_t[]> row = std::make_unique_for_overwrite<uint32_t[]>(std::size_t(layout.width));
    int32_t x = 0;
    int32_t y = 0;
    const auto compare = [&](int32_t k, const uint8_t* block) {
        return BmpRowsMatch(layout, k * rowsAtOnce, rowsIn(k), block, picture, row.get(), &x, &y);
    };
    bool same = true;
    if (blocks > 1 && uint64_t(layout.height) * layout.stride >= kPipelineFrom) {
        same = RunPipelined(blocks, blockBytes, read, compare);
    } else {
        const std::unique_ptr<uint8_t[]> block = std::make_unique_for_overwrite<uint8_t[]>(blockBytes);
        for (int32_t k = 0; k < blocks && same; ++k)
            same = read(k, block.get()) && compare(k, block.get());
    }
    // Tested before same: after a short read x and y need not point at a differing pixel.
    if (cut)
        return unreadable;
    return same ? PictureProblem() : OtherColours(x, y);
}

// Only what the loader would take within its budget, so that a file it refuses is still refused by it.
bool SameByBands(QIODevice* written, const Picture& picture, const PngLayout& layout)
{
    PngHeader header;
    header.width = layout.width;
    header.height = layout.height;
    header.bitDepth = 8;
    header.colourType = 2;
    uint64_t idatBytes = 4;
    for (const PngBand& band : layout.bands)
        idatBytes += band.dataSize;
    // Anything but a QBuffer counts as needing its own copy in the budget.
    const bool ownCopy = qobject_cast<QBuffer*>(written) == nullptr;
    if (!PngWithinBudget(header, layout.bands.size() + 1, idatBytes, ownCopy, 0) || !written->seek(0))
        return false;
    const PngSource source = [&](uint8_t* to, std::size_t size) {
        std::size_t done = 0;
        // A device may return fewer bytes than asked for, so reading goes on until size is reached
        // or nothing more comes; a smaller result then means the end or an error.
        while (done < size) {
            const qint64 n = written->read(reinterpret_cast<char*>(to + done), qint64(size - done));
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
        return done;
    };
    return OwnPngGivesBack(source, picture, layout);
}

} // namespace

PictureProblem PictureReadBackProblem(QIODevice* written, const Picture& picture, ImageFormat format,
                                      const QString& name, const PngLayout* layout)
{
    try {
        if (format == ImageFormat::Bmp)
            return CompareBmp(written, picture);
        // Only a match is final here. False may also mean over budget or a failed seek, so the
        // loader decides and supplies the reason.
        if (layout != nullptr && SameByBands(written, picture, *layout))
            return {};
        written->seek(0);
        const LoadResult readBack = LoadPictureFromDevice(written, name);
        if (!readBack.ok)
            return CannotReadBack(readBack.problem);
        return CompareDecoded(readBack.picture, picture);
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing about the file, so it gets its own problem instead of
        // CannotReadBack.
        return Problem(PictureProblemKind::NoMemoryToReadBack);
    }
}
