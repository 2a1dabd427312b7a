#include "imageio/pngwriter.h"

#include "imageio/writercheck.h"

#include <QFileDevice>
#include <QIODevice>

bool WritePng(const Picture& picture, QIODevice* device, QString* error, int threads, PngLayout* layout)
{
    PngOptions options;
    options.threads = threads;
    return WritePng(picture, device, error, options, layout);
}

bool WritePng(const Picture& picture, QIODevice* device, QString* error, const PngOptions& options, PngLayout* layout)
{
    const auto fail = [&](const QString& reason) {
        if (error != nullptr)
            *error = reason;
        return false;
    };
    if (const QString refusal = WriterRefusal(picture, device, "PNG"); !refusal.isEmpty())
        return fail(refusal);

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
    const char* reason = nullptr;
    const bool encoded = EncodePng(picture, sink, &reason, options, layout);
    if (deviceFailed)
        return fail(QStringLiteral("writing PNG failed (%1)").arg(device->errorString()));
    if (!encoded)
        return fail(QStringLiteral("writing PNG failed (%1)").arg(QString::fromUtf8(reason)));
    // A file device buffers: a failed write may only show in its error state.
    if (auto* file = qobject_cast<QFileDevice*>(device); file != nullptr && file->error() != QFileDevice::NoError)
        return fail(QStringLiteral("writing PNG failed (%1)").arg(file->errorString()));
    return true;
}
