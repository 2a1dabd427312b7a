#pragma once

#include "imageio/filenames.h"
#include "imaging/picture.h"

#include <QString>

class QIODevice;

// Empty when the file on written, read from its start, gives back exactly picture's colours, pixel by pixel, as the
// loader would read it; otherwise why not, after "the written file does not give the picture back: ". name is the
// file's, for the loader's messages. A BMP file is compared block by block as it is read, without a second picture.
[[nodiscard]] QString PictureReadBackProblem(QIODevice* written, const Picture& picture, ImageFormat format,
                                             const QString& name);
