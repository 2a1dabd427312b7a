#pragma once

#include "imaging/picture.h"

#include <cstdint>

/**
 * The pixel with the carrier bits of c, reached by stepping each sample whose lowest bit must
 * change one up or down instead of setting the bit: bit 0 of directions steps red up, bit 1
 * green, bit 2 blue; 0 always steps up and 255 down. The carrier bits equal those of
 * WriteCarrierBits(pixel, c); the top byte is kept.
 */
constexpr uint32_t StepCarrierBits(uint32_t pixel, uint32_t c, uint32_t directions)
{
    const uint32_t changed = (pixel ^ WriteCarrierBits(pixel, c)) & 0x00010101u;
    for (int channel = 0; channel < 3; ++channel) {
        const int shift = 16 - 8 * channel;
        if (((changed >> shift) & 1u) == 0)
            continue;
        const uint32_t value = (pixel >> shift) & 0xFFu;
        const bool up = value == 0 || (value != 255 && ((directions >> channel) & 1u) != 0);
        pixel = up ? pixel + (1u << shift) : pixel - (1u << shift);
    }
    return pixel;
}
