#pragma once

#include "imaging/picture.h"

#include <array>

/**
 * The eight colours of the covert view, indexed by 2R + B + 4G of a pixel's carrier bits:
 * full red, green and blue for the set bits in colour, else the grey 32 x index.
 */
std::array<uint32_t, 8> CovertPalette(bool colour);

/**
 * Replaces every pixel, in place, by the palette colour of its carrier bits; an unselected
 * plane reads as 0. The whole word is written, so the top byte becomes 0.
 */
void RenderCovertImage(bool red, bool green, bool blue, bool colour, Picture& picture);

/** The covert rendering of a copy of source, made in one pass without touching source. */
Picture CovertImageOf(bool red, bool green, bool blue, bool colour, const Picture& source);

/**
 * As CovertImageOf, into target: when target has source's size its own words are written, so that no fresh picture
 * is made; otherwise it becomes a new one.
 */
void RenderCovertImageOf(bool red, bool green, bool blue, bool colour, const Picture& source, Picture& target);
