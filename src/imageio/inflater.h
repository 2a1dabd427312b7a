#pragma once

#include <libdeflate.h>

#include <memory>

// A libdeflate decompressor that is freed with its owner.
struct DecompressorDeleter
{
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
using Decompressor = std::unique_ptr<libdeflate_decompressor, DecompressorDeleter>;
