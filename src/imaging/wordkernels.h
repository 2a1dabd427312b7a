#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Loops over runs of pixel words shared by the picture passes. Source and destination may be
// the same run; otherwise they must not overlap.

/** to[k] = from[k] AND keep. */
void MaskWords(const uint32_t* from, uint32_t* to, std::size_t count, uint32_t keep);

/**
 * to[k] = palette[i] with i = 2R + B + 4G, R, G and B being bits 16, 8 and 0 of from[k] AND planes.
 */
void LookUpCarrierPalette(const uint32_t* from, uint32_t* to, std::size_t count, uint32_t planes,
                          const std::array<uint32_t, 8>& palette);
