#include "imageio/iconpng.h"

#include <cstring>

namespace {

uint32_t Little16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t Little32(const uint8_t* p)
{
    return Little16(p) | Little16(p + 2) << 16;
}

} // namespace

std::optional<std::span<const uint8_t>> IconPngEntry(const uint8_t* data, std::size_t size)
{
    constexpr std::size_t HeaderSize = 6;
    constexpr std::size_t EntrySize = 16;
    static const uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < HeaderSize + EntrySize)
        return std::nullopt;
    const uint32_t type = Little16(data + 2);
    if (Little16(data) != 0 || (type != 1 && type != 2) || Little16(data + 4) == 0)
        return std::nullopt;
    const uint8_t* entry = data + HeaderSize;
    const std::size_t length = Little32(entry + 8);
    const std::size_t offset = Little32(entry + 12);
    if (offset > size || size - offset < sizeof Signature || std::memcmp(data + offset, Signature, sizeof Signature))
        return std::nullopt;
    return std::span<const uint8_t>(data + offset, length < size - offset ? length : size - offset);
}
