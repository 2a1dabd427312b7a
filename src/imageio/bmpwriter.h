#pragma once

#include "imaging/picture.h"

#include <QString>

class QIODevice;

// Writes picture as an uncompressed 24-bit BMP (BITMAPINFOHEADER, rows bottom-up, each padded to 4 bytes), byte for
// byte the file Qt's BMP writer makes of it, in a few large writes. On failure error (if given) says why, the
// device's own reason when a write failed.
[[nodiscard]] bool WriteBmp(const Picture& picture, QIODevice* device, QString* error);
