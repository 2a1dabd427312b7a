#pragma once

#include "imageio/pngdeflate.h"
#include "imaging/picture.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Takes the file's bytes in order, always on the calling thread; returning false stops the encoder.
using PngSink = std::function<bool(const uint8_t* data, std::size_t size)>;

// How the encoder laid out a file: after the signature and IHDR, one IDAT chunk per band, each band's part of the
// zlib stream inflating on its own (no match reaches into the band before), then an IDAT chunk of the stream's
// Adler-32 and IEND.
struct PngBand
{
    uint32_t dataSize = 0; // of its IDAT chunk
    uint64_t syncBit = 0;  // in the chunk's data, the header bit of the empty stored block that ends it; not the last
    int32_t firstRow = 0;
    int32_t rows = 0;
};

struct PngLayout
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<PngBand> bands;
};

// The cores this process may run on: taskset and container limits make them fewer than the machine has.
[[nodiscard]] int AllowedCores();

struct PngOptions
{
    int threads = 0;      // 0: one per core this process may use
    int32_t bandRows = 0; // rows per separately compressed band; 0 chooses by row length
    int level = 0;        // libdeflate's compression level, 1 to 12; 0 for the encoder's own
};

// Writes picture as an 8-bit RGB PNG without alpha (colour type 2): bands of rows are filtered row by row with the
// cheapest of the five PNG filters and deflated in parallel, then joined into one zlib stream. The file's bytes
// depend on the picture and bandRows only, not on the number of threads. On failure failure says why (running out of
// memory is told without allocating); a sink that refused data is reported as
// such and the sink has then seen only a prefix of the file. Any exception but std::bad_alloc, from the sink or a
// worker, is rethrown here once every worker has ended.
// layout, if given, is filled in as the bands are written.
[[nodiscard]] bool EncodePng(const Picture& picture, const PngSink& sink, PngFailure* failure,
                             const PngOptions& options = {}, PngLayout* layout = nullptr);
