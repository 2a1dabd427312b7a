#pragma once

#include "imageio/pngencoder.h"
#include "imageio/problem.h"
#include "imaging/picture.h"

class QIODevice;

// EncodePng into an open device; threads 0 uses one per core this process may use. On failure problem (if given) says
// why, in the device's own words when a write failed. layout, if given, tells how the file was laid out.
[[nodiscard]] bool WritePng(const Picture& picture, QIODevice* device, PictureProblem* problem, int threads = 0,
                            PngLayout* layout = nullptr);
[[nodiscard]] bool WritePng(const Picture& picture, QIODevice* device, PictureProblem* problem,
                            const PngOptions& options, PngLayout* layout = nullptr);
