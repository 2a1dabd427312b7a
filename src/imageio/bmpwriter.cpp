#include "imageio/bmpwriter.h"

#include "imageio/blockpipeline.h"
#include "imageio/writercheck.h"

#include <QFileDevice>
#include <QIODevice>
#include <QImage>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <tmmintrin.h>
#endif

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

#if defined(__SSE2__)
__attribute__((target("ssse3"))) int32_t RowBytesSsse3(const uint32_t* words, int32_t width, uint8_t* out)
{
    const __m128i order = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int32_t x = 0;
    // Sixteen bytes are stored for twelve: the stores stay inside the row's own pixels, the next store or the tail
    // below overwriting the four extra.
    for (; x + 6 <= width; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + x)), order));
    return x;
}

const bool kHasSsse3 = __builtin_cpu_supports("ssse3");
#endif

// Blue, green, red per pixel: the low three bytes of each word in memory order.
void RowBytes(const uint32_t* words, int32_t width, uint8_t* out)
{
    int32_t x = 0;
#if defined(__SSE2__)
    if (kHasSsse3) {
        x = RowBytesSsse3(words, width, out);
        out += 3 * std::size_t(x);
    }
#endif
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

bool WriteBmp(const Picture& picture, QIODevice* device, PictureProblem* problem)
{
    const auto fail = [&](PictureProblem why) {
        if (problem != nullptr)
            *problem = std::move(why);
        return false;
    };
    if (PictureProblem refusal = WriterRefusal(picture, device, "BMP"); !refusal.isNone())
        return fail(std::move(refusal));

    const std::size_t stride = (std::size_t(picture.Width()) * 3 + 3) / 4 * 4;
    const uint64_t imageBytes = uint64_t(stride) * uint64_t(picture.Height());
    if (imageBytes + kHeaderBytes > 0xFFFFFFFFu)
        return fail(WritingFailed("BMP", Problem(PictureProblemKind::TooBigForBmp)));

    // Qt writes the resolution a new image has in this process (it follows the screen where there is one).
    const QImage resolution(1, 1, QImage::Format_RGB32);
    uint8_t h[kHeaderBytes] = {};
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

    // Blocks of whole rows, the first after the header; a large file's rows are converted on a second thread while
    // the device takes the block before.
    const int32_t height = picture.Height();
    const int32_t rowsAtOnce = int32_t(std::max<std::size_t>(1, kBlockBytes / stride));
    const int32_t blocks = (height + rowsAtOnce - 1) / rowsAtOnce;
    const std::size_t pixelBytes = std::size_t(picture.Width()) * 3;
    const auto blockBytes = [&](int32_t k) {
        const int32_t rows = std::min(rowsAtOnce, height - k * rowsAtOnce);
        return (k == 0 ? kHeaderBytes : 0) + std::size_t(rows) * stride;
    };
    const auto convert = [&](int32_t k, uint8_t* out) {
        if (k == 0) {
            std::memcpy(out, h, kHeaderBytes);
            out += kHeaderBytes;
        }
        const int32_t last = std::min(height, (k + 1) * rowsAtOnce);
        for (int32_t fileRow = k * rowsAtOnce; fileRow < last; ++fileRow, out += stride) {
            RowBytes(picture.ScanLine(height - 1 - fileRow), picture.Width(), out);
            std::memset(out + pixelBytes, 0, stride - pixelBytes);
        }
        return true;
    };
    const auto write = [&](int32_t k, const uint8_t* data) { return WriteAll(device, data, blockBytes(k)); };
    const std::size_t bufferBytes = kHeaderBytes + std::size_t(std::min(rowsAtOnce, height)) * stride;
    bool written = true;
    if (blocks > 1 && imageBytes >= kPipelineFrom) {
        written = RunPipelined(blocks, bufferBytes, convert, write);
    } else {
        std::vector<uint8_t> block(bufferBytes);
        for (int32_t k = 0; k < blocks && written; ++k)
            written = convert(k, block.data()) && write(k, block.data());
    }
    if (!written)
        return fail(WritingFailed("BMP", Problem(PictureProblemKind::System, device->errorString())));
    // A file device buffers: a failed write may only show in its error state.
    if (auto* file = qobject_cast<QFileDevice*>(device); file != nullptr && file->error() != QFileDevice::NoError)
        return fail(WritingFailed("BMP", Problem(PictureProblemKind::System, file->errorString())));
    return true;
}
