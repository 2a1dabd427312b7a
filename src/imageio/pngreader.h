#pragma once

#include "imaging/picture.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

// Every PNG file the format allows: grey at 1, 2, 4, 8 and 16 bits, RGB, grey and alpha and RGBA at 8 and 16,
// palettes at 1, 2, 4 and 8, each plain or Adam7-interlaced, with or without transparency.

struct PngHeader
{
    int32_t width = 0;
    int32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
};

enum class PngReadStatus {
    Decoded,     // picture holds the working words
    NotPng,      // no PNG signature: another reader decides
    Damaged,     // a PNG that breaks the format: a wrong CRC, length, order, field or amount of data, or cut short
    TooBig,      // the working picture with the reader's own buffers would exceed the budget
    OutOfMemory, // the budget allowed it but the system did not
};

struct PngReadResult
{
    PngReadStatus status = PngReadStatus::NotPng;
    PngHeader header;          // valid from TooBig on as well
    Picture picture;           // empty unless Decoded
    bool transparency = false; // an alpha channel, a colour key or a palette entry that is not opaque: all dropped
    uint64_t readerBytes = 0;  // what the reader takes beside the picture; set from TooBig on
    int inflatedPieces = 0;    // how many pieces the image data was inflated in apart, on several threads; 0: whole
};

// The signature and the IHDR chunk, CRC included; false when they are not those of a PNG file.
[[nodiscard]] bool ReadPngHeader(const uint8_t* data, std::size_t size, PngHeader* header);

// The header and every chunk up to IEND, their lengths, CRCs, order and the fields of the critical ones checked as
// ReadPng checks them, without the image data being inflated: Decoded when they are whole, else why not.
[[nodiscard]] PngReadStatus CheckPngChunks(const uint8_t* data, std::size_t size, PngHeader* header);

// Decodes a whole file held in memory into the working form: opaque 8-bit red, green and blue, top byte 0; every
// colour as stored, whatever its transparency, 16-bit samples rounded to the nearest 8-bit value (v / 257). Every
// chunk, the zlib stream with its checksum, the exact amount of image data and every palette index are checked
// before a picture is returned. budgetBytes bounds what the decode allocates, its own buffers included (TooBig).
[[nodiscard]] PngReadResult ReadPng(const uint8_t* data, std::size_t size, uint64_t budgetBytes);

// As ReadPng, but the image data of several IDAT chunks is joined in the file's own bytes, which are overwritten,
// instead of in a copy; where the chunks end on block boundaries, as our writer's bands do, they are inflated apart
// on several threads instead.
[[nodiscard]] PngReadResult ReadPngInPlace(uint8_t* data, std::size_t size, uint64_t budgetBytes);

// The rest of a file being read into memory of its whole size.
class PngFileReader
{
public:
    // Reads on until at least want bytes are in or the file ends (or shrank); returns how many are in.
    virtual std::size_t ReadUpTo(std::size_t want) = 0;

protected:
    ~PngFileReader() = default;
};

// ReadPngInPlace for a file of which the first have bytes are in at data; the rest are read through more as the
// chunks need them, each of our bands inflated while the ones after it are read. Bytes after IEND are not read.
// Loads read the whole file first: on a loaded machine the overlap cost more than it gained.
[[nodiscard]] PngReadResult ReadPngWhileReading(uint8_t* data, std::size_t have, PngFileReader& more,
                                                uint64_t budgetBytes);

// Reads at most size bytes of a file, in order; none only at its end.
using PngFileRead = std::function<std::size_t(uint8_t* to, std::size_t size)>;

// As ReadPngInPlace for a file of fileSize bytes, read whole through read straight into the room of its own picture,
// so that the file's bytes are never held beside the picture: the rows are inflated behind them, or into the tail of
// the picture's words where that is further on, and the room beyond the words is given back once they are decoded. Rows
// that do not fit in the words' tail (interlaced, or wider than their words) go behind the words. nullopt, with only
// the signature and IHDR read, when the whole read would refuse the file by its head alone (not a PNG, damaged, or too
// big): the caller then reads it whole.
[[nodiscard]] std::optional<PngReadResult> ReadPngFile(const PngFileRead& read, uint64_t fileSize,
                                                       uint64_t budgetBytes);

// What ReadPng (or with inPlace ReadPngInPlace) takes beside the picture for a file of that header whose image data
// is idatBytes in idatChunks chunks.
[[nodiscard]] uint64_t PngReaderBytes(const PngHeader& header, std::size_t idatChunks, uint64_t idatBytes,
                                      bool inPlace);
