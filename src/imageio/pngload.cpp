#include "imageio/budget.h"
#include "imageio/imageio_internal.h"
#include "imageio/pngreader.h"

#include <QImageReader>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace imageio_internal {

std::optional<Decoded> DecodePng(QIODevice* device, int copies)
{
    const FileBytes file(device);
    const uint8_t* bytes = file.data();
    const std::size_t size = file.size();
    // The command's copies are counted before the reader's own buffers are.
    if (PngHeader header; ReadPngHeader(bytes, size, &header)) {
        QString refusal = PictureBudgetRefusal(QSize(header.width, header.height), 0, copies);
        if (!refusal.isEmpty())
            return Refused(std::move(refusal), true);
    }
    const qint64 limit = qint64(QImageReader::allocationLimit()) * MB;
    PngReadResult read = ReadPng(bytes, size, limit > 0 ? uint64_t(limit) : UINT64_MAX);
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
    return Refused(QStringLiteral("the file is truncated or damaged"), true);
}

} // namespace imageio_internal
