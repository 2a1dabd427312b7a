#pragma once

#include "imageio/pngencoder.h"
#include "imaging/picture.h"

#include <QString>

class QIODevice;

// EncodePng into an open device; threads 0 uses one per core this process may use. On failure error (if given) names
// the reason, the device's own when a write failed. layout, if given, tells how the file was laid out.
[[nodiscard]] bool WritePng(const Picture& picture, QIODevice* device, QString* error, int threads = 0,
                            PngLayout* layout = nullptr);
[[nodiscard]] bool WritePng(const Picture& picture, QIODevice* device, QString* error, const PngOptions& options,
                            PngLayout* layout = nullptr);
