#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// Qt's ICO and CUR reader returns the first entry of the directory and hands an entry that holds a PNG stream to
// Qt's PNG reader, which loads some valid files wrong; such an entry is for our own reader instead.
// The bytes the directory gives that first entry, cut at the end of the file, when they start with the PNG
// signature; nullopt when the file is no ICO or CUR or its first entry is not PNG.
[[nodiscard]] std::optional<std::span<const uint8_t>> IconPngEntry(const uint8_t* data, std::size_t size);

// Qt's ICNS reader returns the first icon element in the file's order, passing over masks, versions, tables of
// contents and other kinds of no picture; that element is known when every element lies within the file and a
// leading table of contents lists them as they are. Its bytes when it holds a PNG stream; nullopt otherwise, for
// Qt's reader.
[[nodiscard]] std::optional<std::span<const uint8_t>> IcnsPngElement(const uint8_t* data, std::size_t size);
