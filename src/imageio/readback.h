#pragma once

#include "imageio/filenames.h"
#include "imageio/pngencoder.h"
#include "imageio/problem.h"
#include "imaging/picture.h"

#include <QString>

class QIODevice;

// No problem when the file on written, read from its start, gives back exactly picture's colours, pixel by pixel, as
// the loader would read it; otherwise why not. name is the file's, for the loader. A BMP file is compared block by
// block as it is read, without a second picture; so is a PNG file whose layout the encoder told, its bands on several
// threads. Any other PNG file, and one that does not match where the comparison by bands cannot tell why, is read back
// whole by the loader.
[[nodiscard]] PictureProblem PictureReadBackProblem(QIODevice* written, const Picture& picture, ImageFormat format,
                                                    const QString& name, const PngLayout* layout = nullptr);
