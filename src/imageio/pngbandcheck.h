#pragma once

#include "imageio/pngencoder.h"
#include "imaging/picture.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// Reads up to size bytes of the file, in order, always on the calling thread; fewer only at its end.
using PngSource = std::function<std::size_t(uint8_t* to, std::size_t size)>;

// True when the file read from source is exactly the PNG file that EncodePng laid out as layout tells, and gives
// back picture's colours (the top byte of its words aside). The bands are inflated and their rows unfiltered and
// compared on up to threads threads (0: one per core this process may use) while the calling thread reads the next
// ones, each row unfiltered from the picture's row above: when every band matches, so does each row above. Every
// byte is read and checked: each chunk's CRC, the bands' joins, the stream's Adler-32, IEND and the file's end.
// False tells nothing of why, nor whether another reader would take the file: the caller then reads it as any PNG.
[[nodiscard]] bool OwnPngGivesBack(const PngSource& source, const Picture& picture, const PngLayout& layout,
                                   int threads = 0);
