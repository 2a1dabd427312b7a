#pragma once

#include "imageio/problem.h"
#include "imaging/picture.h"

class QIODevice;

// Writes picture as an uncompressed 24-bit BMP (BITMAPINFOHEADER, rows bottom-up, each padded to 4 bytes), byte for
// byte the file Qt's BMP writer makes of it, in a few large writes. On failure problem (if given) says why, in
// the device's own words when a write failed.
[[nodiscard]] bool WriteBmp(const Picture& picture, QIODevice* device, PictureProblem* problem);
