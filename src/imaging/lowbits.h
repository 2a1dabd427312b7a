#pragma once

#include "imaging/picture.h"

/** Sets the three carrier bits and the top byte of every pixel to 0; the other colour bits stay. */
void ClearLowBits(Picture& picture);

/** A copy of source after ClearLowBits, made in one pass. */
Picture WithoutLowBits(const Picture& source);
