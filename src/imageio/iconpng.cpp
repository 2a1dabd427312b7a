#include "imageio/iconpng.h"

#include <cstring>

namespace {

constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool StartsPng(const uint8_t* data, std::size_t size)
{
    return size >= sizeof Signature && std::memcmp(data, Signature, sizeof Signature) == 0;
}

uint32_t Big32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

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
    if (size < HeaderSize + EntrySize)
        return std::nullopt;
    const uint32_t type = Little16(data + 2);
    if (Little16(data) != 0 || (type != 1 && type != 2) || Little16(data + 4) == 0)
        return std::nullopt;
    const uint8_t* entry = data + HeaderSize;
    const std::size_t length = Little32(entry + 8);
    const std::size_t offset = Little32(entry + 12);
    if (offset > size || !StartsPng(data + offset, size - offset))
        return std::nullopt;
    return std::span<const uint8_t>(data + offset, length < size - offset ? length : size - offset);
}

std::optional<std::span<const uint8_t>> IcnsPngElement(const uint8_t* data, std::size_t size)
{
    static const char* const Skipped[] = {"TOC ", "icnV"};
    static const char* const Icons[] = {"icp4", "icp5", "icp6", "ic04", "ic05", "ic07", "ic08", "ic09", "ic10",
                                        "ic11", "ic12", "ic13", "ic14", "icsb", "icsB", "sb24", "SB24"};
    auto isOneOf = [](const uint8_t* type, const auto& types) {
        for (const char* t : types)
            if (std::memcmp(type, t, 4) == 0)
                return true;
        return false;
    };
    if (size < 8 || std::memcmp(data, "icns", 4) != 0 || Big32(data + 4) != size)
        return std::nullopt;
    std::optional<std::span<const uint8_t>> first;
    for (std::size_t at = 8; at < size;) {
        if (size - at < 8)
            return std::nullopt;
        const std::size_t length = Big32(data + at + 4);
        if (length < 8 || length > size - at)
            return std::nullopt;
        const uint8_t* body = data + at + 8;
        if (isOneOf(data + at, Icons)) {
            if (!StartsPng(body, length - 8))
                return std::nullopt;
            if (!first)
                first = std::span<const uint8_t>(body, length - 8);
        } else if (!isOneOf(data + at, Skipped)) {
            return std::nullopt;
        }
        at += length;
    }
    return first;
}
