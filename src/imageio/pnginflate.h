#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The image data of one PNG file as its IDAT chunks hold it, each piece one chunk's data in the file's own bytes.
struct PngPiece
{
    uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Inflates the zlib stream that the pieces hold joined, when it can be cut where they end: every piece but the one
// holding the stream's end must end on a byte-aligned empty stored block and inflate from an empty window, all but
// the last the same length. The two bytes after each such piece (its chunk's CRC, checked by now) are overwritten.
// Returns how many pieces were inflated on several threads into exactly rawBytes at raw, their Adler-32 checked;
// 0 when the stream cannot be taken so, with raw's contents undefined, for the caller to inflate it whole.
[[nodiscard]] int InflatePngPieces(const std::vector<PngPiece>& pieces, uint8_t* raw, uint64_t rawBytes);
