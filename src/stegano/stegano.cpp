#include "stegano/stegano.h"

#include "stegano/steps.h"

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

FrameCodec<TStegano> TStegano::Codec()
{
    return FrameCodec<TStegano>(*this, ValueGenerator, ByteCount);
}

void TStegano::Put(uint32_t c)
{
    uint32_t& pixel = NextPixel();
    pixel = CarryBits(pixel, c, m_steps);
}

uint32_t TStegano::Get()
{
    return ReadCarrierBits(NextPixel());
}

void TStegano::WriteFlag(uint32_t f)
{
    Codec().WriteFlag(f);
}

void TStegano::WriteByte(uint32_t b)
{
    Codec().WriteByte(b);
}

void TStegano::WriteWord24(uint32_t n)
{
    Codec().WriteWord24(n);
}

uint32_t TStegano::ReadFlag()
{
    return Codec().ReadFlag();
}

uint32_t TStegano::ReadByte()
{
    return Codec().ReadByte();
}

uint32_t TStegano::ReadWord24()
{
    return Codec().ReadWord24();
}

int32_t TStegano::InsertMessage(const uint8_t* bytes, int32_t n, uint32_t flag)
{
    Codec().Write(bytes, n, flag);
    return BytesUsed();
}

std::string TStegano::ExtractMessage(uint32_t& flag)
{
    return Codec().Read(Capacity(), PixelTotal(), flag);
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
    TStegano::Attach(picture);
    ValueGenerator.Seed(key.data() + 32);
    m_walk.emplace(TopByteMarks(picture.Words().data()), nullptr, Width, Height, key);
}

void TRandomXStegano::ClearMarks()
{
    for (int32_t y = 0; y < Height; ++y) {
        uint32_t* row = RowTable[static_cast<std::size_t>(y)];
        for (int32_t x = 0; x < Width; ++x)
            row[x] &= ~TopByteMarks::kMarkBits;
    }
}

uint32_t& TRandomXStegano::NextPixel()
{
    const int64_t at = m_walk.has_value() && !Exhausted() ? m_walk->Next() : -1;
    if (at < 0)
        return Exhaust();
    return m_picture->Words()[static_cast<std::size_t>(at)];
}

int32_t TRandomXStegano::CapacityFor(int32_t width, int32_t height)
{
    return static_cast<int32_t>(21 * int64_t{width} * int64_t{height} / 90);
}

int32_t TRandomXStegano::Capacity() const
{
    return CapacityFor(Width, Height);
}
