#include "stegano/stegano.h"

#include "stegano/steps.h"

namespace {

constexpr uint32_t kChecksumWeights[25] = {1,  2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37,
                                           41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89};
constexpr uint32_t kWord24 = 0xFFFFFFu;
constexpr uint32_t kMarkBits = 0xFF000000u;
constexpr uint32_t kMark = 0x01000000u;

} // namespace

uint32_t WeightedChecksum(const uint8_t* bytes, std::size_t n)
{
    uint32_t sum = 0;
    std::size_t w = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += uint32_t{bytes[i]} * kChecksumWeights[w];
        if (++w == 25)
            w = 0;
    }
    return sum;
}

void TStegano::Attach(Picture& picture)
{
    m_picture = &picture;
    Width = picture.Width();
    Height = picture.Height();
    LastColumn = Width - 1;
    LastRow = Height - 1;
    ByteCount = 0;
    ValueGenerator = Xorshift128();
    RowTable = picture.RowTable();
    m_exhausted = false;
}

void TStegano::WriteBits(uint32_t v, int pixels)
{
    for (int k = 0; k < pixels; ++k) {
        uint32_t& pixel = NextPixel();
        pixel = m_steps == nullptr ? WriteCarrierBits(pixel, v >> (3 * k))
                                   : StepCarrierBits(pixel, v >> (3 * k), static_cast<uint32_t>((*m_steps)()));
    }
}

uint32_t TStegano::ReadBits(int pixels)
{
    uint32_t a = 0;
    for (int k = 0; k < pixels; ++k)
        a |= ReadCarrierBits(NextPixel()) << (3 * k);
    return a;
}

void TStegano::WriteFlag(uint32_t f)
{
    const uint32_t r = ValueGenerator.Next();
    WriteBits((f ^ r) & 7u, 1);
}

void TStegano::WriteByte(uint32_t b)
{
    const uint32_t r = ValueGenerator.Next();
    WriteBits(b ^ r, 3);
    ByteCount += 1;
}

void TStegano::WriteWord24(uint32_t n)
{
    const uint32_t r = ValueGenerator.Next();
    WriteBits(n ^ r, 8);
    ByteCount += 3;
}

uint32_t TStegano::ReadFlag()
{
    const uint32_t c = ReadBits(1);
    const uint32_t r = ValueGenerator.Next();
    return (c ^ r) & 3u;
}

uint32_t TStegano::ReadByte()
{
    const uint32_t a = ReadBits(3) & 0xFFu;
    const uint32_t r = ValueGenerator.Next();
    ByteCount += 1;
    return (r ^ a) & 0xFFu;
}

uint32_t TStegano::ReadWord24()
{
    const uint32_t a = ReadBits(8);
    ByteCount += 3;
    const uint32_t r = ValueGenerator.Next();
    return a ^ (r & kWord24);
}

int32_t TStegano::InsertMessage(const uint8_t* bytes, int32_t n, uint32_t flag)
{
    WriteWord24(static_cast<uint32_t>(n));
    WriteFlag(flag);
    for (int32_t i = 0; i < n; ++i)
        WriteByte(bytes[i]);
    WriteWord24(WeightedChecksum(bytes, static_cast<std::size_t>(n)) & kWord24);
    return BytesUsed();
}

std::string TStegano::ExtractMessage(uint32_t& flag)
{
    const uint32_t n = ReadWord24();
    flag = ReadFlag();
    if (Exhausted() || n == 0 || int64_t{n} > int64_t{Capacity()})
        return {};
    // Every pixel of a frame is a different one, so a frame larger than the picture was never written.
    if (FramePixels(n) > PixelTotal())
        return {};
    std::string text(n, '\0');
    for (uint32_t i = 0; i < n; ++i)
        text[i] = static_cast<char>(ReadByte());
    const uint32_t c = ReadWord24();
    if (Exhausted())
        return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    if (c != (WeightedChecksum(bytes, text.size()) & kWord24))
        return {};
    return text;
}

void TNaiveStegano::Attach(Picture& picture)
{
    m_column = 0;
    m_row = 0;
    TStegano::Attach(picture);
}

uint32_t& TNaiveStegano::NextPixel()
{
    if (m_row > LastRow)
        return Exhaust();
    uint32_t& pixel = RowTable[static_cast<std::size_t>(m_row)][m_column];
    if (++m_column > LastColumn) {
        m_column = 0;
        ++m_row;
    }
    return pixel;
}

int32_t TNaiveStegano::CapacityFor(int32_t width, int32_t height)
{
    return static_cast<int32_t>(3 * int64_t{width} * int64_t{height} / 9);
}

int32_t TNaiveStegano::Capacity() const
{
    return CapacityFor(Width, Height);
}

void TRandomXStegano::AttachKeyed(Picture& picture, const KeyMaterial& key)
{
    m_key = key;
    ColumnGenerator.Seed(m_key.data());
    RowGenerator.Seed(m_key.data() + 16);
    TStegano::Attach(picture);
    ValueGenerator.Seed(m_key.data() + 32);
    m_draws = 0;
    m_handedOut = 0;
}

void TRandomXStegano::ClearMarks()
{
    for (int32_t y = 0; y < Height; ++y) {
        uint32_t* row = RowTable[static_cast<std::size_t>(y)];
        for (int32_t x = 0; x < Width; ++x)
            row[x] &= ~kMarkBits;
    }
}

// While an Insert writes a frame, fewer than 70 per cent of the pixels are marked (n + 7 <
// Capacity), so each draw finds a free pixel with probability above 0.3 for a generator that
// behaves like a uniform source. For the first k pixels of such a frame to need more than
// 64k + 4096 draws, at least 19.2k + 1228 expected successes would have to fall below k: by
// the Chernoff bound exp(-d^2 mu / 2) with d > 0.94, a chance below 2^-790 for any k. Reading
// stops there, which also ends the endless redraws of an all-zero generator state.
uint32_t& TRandomXStegano::NextPixel()
{
    if (Exhausted() || Width == 0)
        return Exhaust();
    const int64_t limit = DrawLimit(m_handedOut + 1);
    const auto columns = static_cast<uint32_t>(Width);
    const auto rows = static_cast<uint32_t>(Height);
    while (m_draws < limit) {
        ++m_draws;
        const uint32_t c = ColumnGenerator.Next() % columns;
        const uint32_t r = RowGenerator.Next() % rows;
        uint32_t& pixel = RowTable[r][c];
        if ((pixel & kMarkBits) != 0)
            continue;
        pixel |= kMark;
        ++m_handedOut;
        return pixel;
    }
    return Exhaust();
}

int32_t TRandomXStegano::CapacityFor(int32_t width, int32_t height)
{
    return static_cast<int32_t>(21 * int64_t{width} * int64_t{height} / 90);
}

int32_t TRandomXStegano::Capacity() const
{
    return CapacityFor(Width, Height);
}
