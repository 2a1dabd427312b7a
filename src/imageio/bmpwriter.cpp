#include "imageio/bmpwriter.h"

#include "imageio/writercheck.h"

#include <QFileDevice>
#include <QIODevice>
#include <QImage>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Pixel bytes are moved as little-endian words.
static_assert(std::endian::native == std::endian::little);

constexpr std::size_t kHeaderBytes = 14 + 40;
// Big enough that a write costs little beside the bytes it moves, small enough to stay in the cache while it fills.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

void Put16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v)
{
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

bool WriteAll(QIODevice* device, const uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const qint64 written = device->write(reinterpret_cast<const char*>(data), qint64(size));
        if (written <= 0)
            return false;
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

// Blue, green, red per pixel: the low three bytes of each word in memory order.
void RowBytes(const uint32_t* words, int32_t width, uint8_t* out)
{
    int32_t x = 0;
    for (; x + 4 <= width; x += 4, out += 12) {
        // Four words into three: 12 bytes without the top bytes.
        const uint64_t a = (words[x] & 0xFFFFFFu) | (uint64_t(words[x + 1] & 0xFFFFFFu) << 24) |
                           (uint64_t(words[x + 2] & 0xFFFFu) << 48);
        const uint32_t b = ((words[x + 2] >> 16) & 0xFFu) | ((words[x + 3] & 0xFFFFFFu) << 8);
        std::memcpy(out, &a, 8);
        std::memcpy(out + 8, &b, 4);
    }
    for (; x < width; ++x, out += 3) {
        const uint32_t w = words[x];
        out[0] = uint8_t(w);
        out[1] = uint8_t(w >> 8);
        out[2] = uint8_t(w >> 16);
    }
}

} // namespace

bool WriteBmp(const Picture& picture, QIODevice* device, QString* error)
{
    const auto fail = [&](const QString& reason) {
        if (error != nullptr)
            *error = reason;
        return false;
    };
    if (const QString refusal = WriterRefusal(picture, device, "BMP"); !refusal.isEmpty())
        return fail(refusal);

    const std::size_t stride = (std::size_t(picture.Width()) * 3 + 3) / 4 * 4;
    const uint64_t imageBytes = uint64_t(stride) * uint64_t(picture.Height());
    if (imageBytes + kHeaderBytes > 0xFFFFFFFFu)
        return fail(QStringLiteral("writing BMP failed (the picture is too big for a BMP file)"));

    // Qt writes the resolution a new image has in this process (it follows the screen where there is one).
    const QImage resolution(1, 1, QImage::Format_RGB32);
    std::vector<uint8_t> block(std::max(kBlockBytes, kHeaderBytes + stride), 0);
    uint8_t* h = block.data();
    h[0] = 'B';
    h[1] = 'M';
    Put32(h + 2, uint32_t(kHeaderBytes + imageBytes));
    Put32(h + 10, uint32_t(kHeaderBytes));
    Put32(h + 14, 40);
    Put32(h + 18, uint32_t(picture.Width()));
    Put32(h + 22, uint32_t(picture.Height())); // positive: the rows go bottom-up
    Put16(h + 26, 1);
    Put16(h + 28, 24);
    Put32(h + 34, uint32_t(imageBytes));
    Put32(h + 38, uint32_t(resolution.dotsPerMeterX()));
    Put32(h + 42, uint32_t(resolution.dotsPerMeterY()));

    std::size_t filled = kHeaderBytes;
    for (int32_t y = picture.Height() - 1; y >= 0; --y) {
        if (block.size() - filled < stride) {
            if (!WriteAll(device, block.data(), filled))
                return fail(QStringLiteral("writing BMP failed (%1)").arg(device->errorString()));
            filled = 0;
        }
        RowBytes(picture.ScanLine(y), picture.Width(), block.data() + filled);
        std::memset(block.data() + filled + std::size_t(picture.Width()) * 3, 0,
                    stride - std::size_t(picture.Width()) * 3);
        filled += stride;
    }
    if (!WriteAll(device, block.data(), filled))
        return fail(QStringLiteral("writing BMP failed (%1)").arg(device->errorString()));
    // A file device buffers: a failed write may only show in its error state.
    if (auto* file = qobject_cast<QFileDevice*>(device); file != nullptr && file->error() != QFileDevice::NoError)
        return fail(QStringLiteral("writing BMP failed (%1)").arg(file->errorString()));
    return true;
}
