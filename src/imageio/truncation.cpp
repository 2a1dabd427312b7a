#include "imageio/truncation.h"

#include <QIODevice>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Reads the device front to back in large blocks, so that walking a photo's scan costs little beside decoding it.
class ByteSource
{
public:
    explicit ByteSource(QIODevice* device) : m_device(device) { m_device->seek(0); }

    bool Next(uint8_t& byte)
    {
        if (m_at == m_buffer.size() && !Fill())
            return false;
        byte = static_cast<uint8_t>(m_buffer[m_at++]);
        return true;
    }

    // Bytes taken so far.
    qint64 Position() const { return m_consumed + m_at; }

    bool Skip(qint64 count)
    {
        while (count > 0) {
            if (m_at == m_buffer.size() && !Fill())
                return false;
            const qint64 step = std::min<qint64>(count, m_buffer.size() - m_at);
            m_at += step;
            count -= step;
        }
        return true;
    }

    bool ReadBigEndian16(uint32_t& value)
    {
        uint8_t high = 0, low = 0;
        if (!Next(high) || !Next(low))
            return false;
        value = uint32_t{high} << 8 | low;
        return true;
    }

    // Moves to the next 0xFF byte; false at the end of the file.
    bool FindFF()
    {
        for (;;) {
            if (m_at == m_buffer.size() && !Fill())
                return false;
            const void* found = std::memchr(m_buffer.constData() + m_at, 0xFF, size_t(m_buffer.size() - m_at));
            if (found != nullptr) {
                m_at = static_cast<const char*>(found) - m_buffer.constData();
                return true;
            }
            m_at = m_buffer.size();
        }
    }

private:
    bool Fill()
    {
        m_consumed += m_buffer.size();
        m_buffer = m_device->read(1 << 16);
        m_at = 0;
        return !m_buffer.isEmpty();
    }

    QIODevice* m_device;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    qint64 m_consumed = 0;
};

uint32_t Little16(const QByteArray& b, int at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}

uint32_t Little32(const QByteArray& b, int at)
{
    return Little16(b, at) | Little16(b, at + 2) << 16;
}

// Walks an RLE4 or RLE8 stream (Microsoft's bitmap compression) to its end-of-bitmap code or its last row.
bool RleCutShort(ByteSource& source, int64_t rows, bool rle4)
{
    int64_t row = 0;
    for (;;) {
        uint8_t count = 0, value = 0;
        if (!source.Next(count) || !source.Next(value))
            return true;
        if (count != 0)
            continue; // a run of one colour
        if (value == 0) {
            if (++row >= rows)
                return false;
        } else if (value == 1) {
            return false;
        } else if (value == 2) {
            uint8_t dx = 0, dy = 0;
            if (!source.Next(dx) || !source.Next(dy))
                return true;
            row += dy;
            if (row >= rows)
                return false;
        } else {
            const int bytes = rle4 ? (value + 1) / 2 : value;
            if (!source.Skip((bytes + 1) & ~1)) // literal runs are padded to 16 bits
                return true;
        }
    }
}

bool BmpCutShort(QIODevice* device)
{
    const qint64 fileSize = device->size();
    device->seek(0);
    const QByteArray head = device->read(14 + 40);
    if (head.size() < 14 + 12 || !head.startsWith("BM"))
        return false;
    const int64_t dataAt = Little32(head, 10);
    const uint32_t infoSize = Little32(head, 14);
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = 0;
    // Qt's reader takes 32-bit fields from these header sizes only and reads any other, nonsense included, as the
    // OS/2 core header with signed 16-bit sides: so must this check, or such a file's missing rows pass.
    if (infoSize == 40 || infoSize == 64 || infoSize == 108 || infoSize == 124) {
        if (head.size() < 14 + 40)
            return false;
        width = int32_t(Little32(head, 18));
        height = int32_t(Little32(head, 22));
        bits = Little16(head, 28);
        compression = Little32(head, 30);
    } else {
        width = int16_t(Little16(head, 18));
        height = int16_t(Little16(head, 20));
        bits = Little16(head, 24);
    }
    if (height < 0)
        height = -height; // rows top-down
    if (width <= 0 || height == 0 || bits == 0)
        return false;
    // A data offset inside the headers is a broken field; the pixels then follow the headers at the earliest.
    const int64_t start = std::max<int64_t>(dataAt, 14 + int64_t{infoSize});
    if (start > fileSize)
        return true;
    enum : uint32_t { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };
    if (compression == Rgb || compression == BitFields || compression == AlphaBitFields) {
        const int64_t stride = (width * bits + 31) / 32 * 4;
        return (fileSize - start) / stride < height;
    }
    if (compression == Rle8 || compression == Rle4) {
        ByteSource source(device);
        return !source.Skip(start) || RleCutShort(source, height, compression == Rle4);
    }
    return false;
}

// The 8 x 8 blocks a frame header (SOF0, SOF1 or SOF2) promises, over all components; 0 when it cannot tell.
int64_t FrameBlocks(const QByteArray& frame)
{
    if (frame.size() < 6)
        return 0;
    const auto at = [&](int i) { return int64_t(uint8_t(frame[i])); };
    const int64_t height = at(1) << 8 | at(2), width = at(3) << 8 | at(4), components = at(5);
    if (frame.size() < 6 + 3 * components || components == 0)
        return 0;
    int64_t hMax = 1, vMax = 1;
    for (int64_t c = 0; c < components; ++c) {
        hMax = std::max(hMax, at(int(7 + 3 * c)) >> 4);
        vMax = std::max(vMax, at(int(7 + 3 * c)) & 15);
    }
    int64_t blocks = 0;
    for (int64_t c = 0; c < components; ++c) {
        const int64_t h = at(int(7 + 3 * c)) >> 4, v = at(int(7 + 3 * c)) & 15;
        const int64_t columns = (width * h + hMax - 1) / hMax, rows = (height * v + vMax - 1) / vMax;
        blocks += (columns + 7) / 8 * ((rows + 7) / 8);
    }
    return blocks;
}

// ITU-T T.81 B.1: segments carry their length, entropy-coded data runs to the next marker that is neither a stuffed
// 0xFF 0x00 nor a restart marker. A whole file reaches its end-of-image marker. With Huffman coding every block of
// every component takes at least one bit of some scan (a code is never shorter, F.1.2, G.1.2), so scans shorter than
// that belong to a file whose header promises pixels it does not hold: a few hundred bytes claiming 16000 x 16000.
bool JpegCutShort(QIODevice* device)
{
    ByteSource source(device);
    uint8_t first = 0, second = 0;
    if (!source.Next(first) || !source.Next(second) || first != 0xFF || second != 0xD8)
        return false;
    bool inScan = false;
    int64_t blocks = 0;
    qint64 scanStart = 0, scanBytes = 0;
    for (;;) {
        if (!source.FindFF())
            return true;
        const qint64 markerAt = source.Position();
        uint8_t marker = 0;
        source.Next(marker); // the 0xFF FindFF stopped at
        do {
            if (!source.Next(marker))
                return true;
        } while (marker == 0xFF); // fill bytes
        if (inScan && (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7)))
            continue;
        if (inScan)
            scanBytes += markerAt - scanStart;
        if (!inScan && marker == 0x00)
            return false; // not a marker where one must be: the reader will refuse the file
        if (marker == 0xD9)
            return scanBytes * 8 < blocks;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            inScan = false;
            continue;
        }
        uint32_t length = 0;
        if (!source.ReadBigEndian16(length))
            return true;
        if (length < 2)
            return false;
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            QByteArray frame;
            for (uint32_t k = 0; k + 2 < length; ++k) {
                uint8_t byte = 0;
                if (!source.Next(byte))
                    return true;
                frame.append(char(byte));
            }
            blocks = FrameBlocks(frame);
        } else if (!source.Skip(length - 2)) {
            return true;
        }
        inScan = marker == 0xDA;
        scanStart = source.Position();
    }
}

bool SkipGifSubBlocks(ByteSource& source)
{
    for (uint8_t size = 0;;) {
        if (!source.Next(size))
            return false;
        if (size == 0)
            return true;
        if (!source.Skip(size))
            return false;
    }
}

// GIF89a: the first image, which is all the reader shows, must be whole; what follows it does not matter.
bool GifCutShort(QIODevice* device)
{
    device->seek(0);
    const QByteArray head = device->read(13);
    if (head.size() < 13 || !(head.startsWith("GIF87a") || head.startsWith("GIF89a")))
        return false;
    ByteSource source(device);
    if (!source.Skip(13))
        return true;
    const auto screenFlags = uint8_t(head[10]);
    if ((screenFlags & 0x80) != 0 && !source.Skip(3 << ((screenFlags & 7) + 1)))
        return true;
    for (;;) {
        uint8_t introducer = 0;
        if (!source.Next(introducer))
            return true;
        if (introducer == 0x21) {
            uint8_t label = 0;
            if (!source.Next(label) || !SkipGifSubBlocks(source))
                return true;
        } else if (introducer == 0x2C) {
            uint8_t descriptor[9] = {};
            for (uint8_t& byte : descriptor)
                if (!source.Next(byte))
                    return true;
            const uint8_t flags = descriptor[8];
            uint8_t codeSize = 0;
            if ((flags & 0x80) != 0 && !source.Skip(3 << ((flags & 7) + 1)))
                return true;
            return !source.Next(codeSize) || !SkipGifSubBlocks(source);
        } else {
            return false; // a trailer before any image, or no GIF block: the reader decides
        }
    }
}

} // namespace

bool IsCutShort(QIODevice* device, const QByteArray& format)
{
    if (device->isSequential())
        return false;
    bool cut = false;
    if (format == "bmp")
        cut = BmpCutShort(device);
    else if (format == "jpeg")
        cut = JpegCutShort(device);
    else if (format == "gif")
        cut = GifCutShort(device);
    device->seek(0);
    return cut;
}
