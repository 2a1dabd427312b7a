#include "imageio/budget.h"
#include "imageio/imageio_internal.h"
#include "imageio/pngreader.h"

#include <QImageReader>

#include <cstdint>
#include <utility>

namespace imageio_internal {

std::optional<Decoded> DecodePngFast(QIODevice* device, int copies)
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
        // Grey with alpha and RGBA: the alpha channel is what the working form leaves out.
        decoded.transparencyDropped = read.header.colourType == 4 || read.header.colourType == 6;
        return decoded;
    }
    case PngReadStatus::Damaged:
        // Qt's reader names what it finds wrong; what only our stricter checks catch is refused all the same.
        if (Decoded qt = DecodeWithQt(device, "png", copies); qt.picture.IsEmpty())
            return qt;
        return Refused(QStringLiteral("the file is truncated or damaged"), true);
    case PngReadStatus::TooBig:
        return Refused(PictureBudgetRefusal(pixels, 0, copies), true);
    case PngReadStatus::OutOfMemory:
        return Refused(NoMemory(pixels), true);
    case PngReadStatus::NotHandled:
        break;
    }
    return std::nullopt;
}

} // namespace imageio_internal
