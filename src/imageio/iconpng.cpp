/*
 * Finds the PNG stream inside an icon file by walking the container's own directory or element
 * list. Lengths and offsets come from the file, so they are compared with the bytes left before
 * anything is read through them. The spans returned point into the caller's data and own nothing,
 * so that data must outlive them.
 */
#include "imageio/iconpng.h"

#include "imageio/byteorder.h"

#include <cstring>

namespace {

constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool StartsPng(const uint8_t* data, std::size_t size)
{
    return size >= sizeof Signature && std::memcmp(data, Signature, sizeof Signature) == 0;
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
    // The offset is tested first because size - offset would wrap around if it were larger. An
    // offset equal to size leaves no bytes, and StartsPng then fails.
    if (offset > size || !StartsPng(data + offset, size - offset))
        return std::nullopt;
    // An entry claiming 500 bytes with 300 left gives a span of 300.
    return std::span<const uint8_t>(data + offset, length < size - offset ? length : size - offset);
}

std::optional<std::span<const uint8_t>> IcnsPngElement(const uint8_t* data, std::size_t size)
{
    // Kinds Qt's reader was seen to pass over; a kind in neither list might be an icon to it.
    static const char* const Skipped[] = {
        "TOC ", "icnV", "s8mk", "l8mk", "h8mk", "t8mk", "info", "name", "FDSC", "slct", "\xFD\xD9\x2F\xA8"};
    static const char* const Icons[] = {"icp4", "icp5", "icp6", "ic04", "ic05", "ic07", "ic08", "ic09", "ic10",
                                        "ic11", "ic12", "ic13", "ic14", "icsb", "icsB", "sb24", "SB24"};
    auto isOneOf = [](const uint8_t* type, const auto& types) {
        for (const char* t : types)
            if (std::memcmp(type, t, 4) == 0)
                return true;
        return false;
    };
    if (size < 8 || std::memcmp(data, "icns", 4) != 0 || BigEndian32(data + 4) != size)
        return std::nullopt;
    // Qt's reader goes by a leading table of contents; one that misstates the elements after it is left to that reader.
    const uint8_t* toc = nullptr;
    std::size_t tocLength = 0;
    std::optional<std::span<const uint8_t>> first;
    std::size_t index = 0;
    for (std::size_t at = 8; at < size; ++index) {
        if (size - at < 8)
            return std::nullopt;
        const uint8_t* type = data + at;
        const std::size_t length = BigEndian32(type + 4);
        // The length includes the 8-byte element header; a smaller one would make length - 8 wrap,
        // and zero would keep the loop in place.
        if (length < 8 || length > size - at)
            return std::nullopt;
        // Only the first element can be the table. With 16 bytes of body it has two entries:
        // elements 1 and 2 are compared with those at 0 and 8, type and length together, and
        // element 3 is beyond it and goes unchecked.
        if (index == 0 && std::memcmp(type, "TOC ", 4) == 0) {
            toc = type + 8;
            tocLength = length - 8;
            if (tocLength % 8 != 0)
                return std::nullopt;
        } else if (toc && 8 * index <= tocLength && std::memcmp(toc + 8 * (index - 1), type, 8) != 0) {
            return std::nullopt;
        }
        const uint8_t* body = type + 8;
        if (isOneOf(type, Icons)) {
            // The first icon decides the result, yet the walk goes on, since a bad length or table
            // mismatch further on still gives nullopt.
            if (!first) {
                if (!StartsPng(body, length - 8))
                    return std::nullopt;
                first = std::span<const uint8_t>(body, length - 8);
            }
        } else if (!first && !isOneOf(type, Skipped)) {
            return std::nullopt;
        }
        at += length;
    }
    // index now counts the elements, the table included. A 16-byte table followed by one element
    // gives 16 > 8: it lists something the file does not hold.
    if (toc && tocLength > 8 * (index - 1))
        return std::nullopt;
    return first;
}
