#pragma once

#include "imaging/picture.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// Takes the file's bytes in order, always on the calling thread; returning false stops the encoder.
using PngSink = std::function<bool(const uint8_t* data, std::size_t size)>;

struct PngOptions
{
    int threads = 0;      // 0: one per core this process may use
    int32_t bandRows = 0; // rows per separately compressed band; 0 chooses by row length
};

// Writes picture as an 8-bit RGB PNG without alpha (colour type 2): bands of rows are filtered row by row with the
// cheapest of the five PNG filters and deflated in parallel, then joined into one zlib stream. The file's bytes
// depend on the picture and bandRows only, not on the number of threads. On failure error points at a fixed text
// that says why, so that running out of memory is told without allocating; a sink that refused data is reported as
// such and the sink has then seen only a prefix of the file. Any exception but std::bad_alloc, from the sink or a
// worker, is rethrown here once every worker has ended.
[[nodiscard]] bool EncodePng(const Picture& picture, const PngSink& sink, const char** error,
                             const PngOptions& options = {});
