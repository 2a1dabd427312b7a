#include "imageio/budget.h"
#include "imageio/imageio_internal.h"
#include "imageio/pngreader.h"

#include <QImageReader>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace imageio_internal {

namespace {

uint64_t ReaderLimit()
{
    const qint64 limit = qint64(QImageReader::allocationLimit()) * MB;
    return limit > 0 ? uint64_t(limit) : UINT64_MAX;
}

} // namespace

bool PngWithinBudget(const PngHeader& header, std::size_t idatChunks, uint64_t idatBytes, bool ownCopy, int copies)
{
    if (!PictureBudgetRefusal(QSize(header.width, header.height), 0, copies).isNone())
        return false;
    const uint64_t pictureBytes = uint64_t(header.width) * uint64_t(header.height) * 4;
    const uint64_t limit = ReaderLimit();
    return pictureBytes <= limit && PngReaderBytes(header, idatChunks, idatBytes, ownCopy) <= limit - pictureBytes;
}

std::optional<Decoded> DecodePng(QIODevice* device, int copies)
{
    FileBytes file(device);
    const uint8_t* bytes = file.data();
    const std::size_t size = file.size();
    // The command's copies are counted before the reader's own buffers are.
    if (PngHeader header; ReadPngHeader(bytes, size, &header)) {
        PictureProblem refusal = PictureBudgetRefusal(QSize(header.width, header.height), 0, copies);
        if (!refusal.isNone())
            return Refused(std::move(refusal), true);
    }
    // Our own copy of the file is overwritten, so that it holds the joined image data instead of a second buffer.
    PngReadResult read = file.writable() != nullptr ? ReadPngInPlace(file.writable(), size, ReaderLimit())
                                                    : ReadPng(bytes, size, ReaderLimit());
    const QSize pixels(read.header.width, read.header.height);
    switch (read.status) {
    case PngReadStatus::Decoded: {
        Decoded decoded{std::move(read.picture), {}, false};
        decoded.transparencyDropped = read.transparency;
        decoded.sixteenBitRounded = read.header.bitDepth == 16;
        return decoded;
    }
    case PngReadStatus::NotPng:
        return std::nullopt;
    case PngReadStatus::Damaged:
        break;
    case PngReadStatus::TooBig:
        return Refused(
            PictureBudgetRefusal(pixels, qint64(std::min<uint64_t>(read.readerBytes, INT64_MAX / 2)), copies), true);
    case PngReadStatus::OutOfMemory:
        return Refused(NoMemory(pixels), true);
    }
    return Refused(Problem(PictureProblemKind::Truncated), true);
}

} // namespace imageio_internal
