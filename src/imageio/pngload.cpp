#include "imageio/budget.h"
#include "imageio/imageio_internal.h"
#include "imageio/pngreader.h"

#include <QBuffer>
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

namespace {

// A file read into its own picture's room, or else whole into bytes of its own (a buffer's are read where they are).
PngReadResult ReadPngFrom(QIODevice* device)
{
    if (qobject_cast<QBuffer*>(device) == nullptr && !device->isSequential() && device->seek(0)) {
        const PngFileRead read = [&](uint8_t* to, std::size_t size) {
            const qint64 n = device->read(reinterpret_cast<char*>(to), qint64(size));
            return n > 0 ? std::size_t(n) : 0;
        };
        if (std::optional<PngReadResult> whole = ReadPngFile(read, uint64_t(device->size()), ReaderLimit()))
            return std::move(*whole);
    }
    FileBytes file(device);
    // Our own copy of the file is overwritten, so that it holds the joined image data instead of a second buffer.
    return file.writable() != nullptr ? ReadPngInPlace(file.writable(), file.size(), ReaderLimit())
                                      : ReadPng(file.data(), file.size(), ReaderLimit());
}

} // namespace

std::optional<Decoded> DecodePng(QIODevice* device, int copies)
{
    // The command's copies are counted before the reader's own buffers are.
    const QByteArray head = device->peek(8 + 25);
    if (PngHeader header;
        ReadPngHeader(reinterpret_cast<const uint8_t*>(head.constData()), std::size_t(head.size()), &header)) {
        PictureProblem refusal = PictureBudgetRefusal(QSize(header.width, header.height), 0, copies);
        if (!refusal.isNone())
            return Refused(std::move(refusal), true);
    }
    PngReadResult read = ReadPngFrom(device);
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
