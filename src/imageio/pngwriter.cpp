#include "imageio/pngwriter.h"

#include "imageio/writercheck.h"

#include <QFileDevice>
#include <QIODevice>

#include <utility>

namespace {

PictureProblemKind KindOf(PngFailure failure)
{
    switch (failure) {
    case PngFailure::NoPicture:
        return PictureProblemKind::NoPicture;
    case PngFailure::NoMemory:
        return PictureProblemKind::NoMemory;
    case PngFailure::BandsOutOfOrder:
        return PictureProblemKind::PngBandsOutOfOrder;
    case PngFailure::CompressorRoom:
        return PictureProblemKind::PngCompressorRoom;
    case PngFailure::BandNotJoined:
        return PictureProblemKind::PngBandNotJoined;
    case PngFailure::NotWritten:
    case PngFailure::None:
        break;
    }
    return PictureProblemKind::PngNotWritten;
}

} // namespace

bool WritePng(const Picture& picture, QIODevice* device, PictureProblem* problem, int threads, PngLayout* layout)
{
    PngOptions options;
    options.threads = threads;
    return WritePng(picture, device, problem, options, layout);
}

bool WritePng(const Picture& picture, QIODevice* device, PictureProblem* problem, const PngOptions& options,
              PngLayout* layout)
{
    const auto fail = [&](PictureProblem why) {
        if (problem != nullptr)
            *problem = std::move(why);
        return false;
    };
    if (PictureProblem refusal = WriterRefusal(picture, device, "PNG"); !refusal.isNone())
        return fail(std::move(refusal));

    bool deviceFailed = false;
    const PngSink sink = [&](const uint8_t* data, std::size_t size) {
        while (size > 0) {
            const qint64 written = device->write(reinterpret_cast<const char*>(data), qint64(size));
            if (written <= 0) {
                deviceFailed = true;
                return false;
            }
            data += written;
            size -= std::size_t(written);
        }
        return true;
    };
    PngFailure failure = PngFailure::None;
    const bool encoded = EncodePng(picture, sink, &failure, options, layout);
    if (deviceFailed)
        return fail(WritingFailed("PNG", Problem(PictureProblemKind::System, device->errorString())));
    if (!encoded)
        return fail(WritingFailed("PNG", Problem(KindOf(failure))));
    // A file device buffers: a failed write may only show in its error state.
    if (auto* file = qobject_cast<QFileDevice*>(device); file != nullptr && file->error() != QFileDevice::NoError)
        return fail(WritingFailed("PNG", Problem(PictureProblemKind::System, file->errorString())));
    return true;
}
