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

// Qt's ICNS reader returns the first icon element in the file's order, each of these types may hold a PNG stream, and
// it skips a table of contents and a version. Only a file made of those alone, every icon element a PNG stream, is
// known to come out of it as that first element: its bytes then; nullopt for any other file, left to Qt's reader.
[[nodiscard]] std::optional<std::span<const uint8_t>> IcnsPngElement(const uint8_t* data, std::size_t size);
