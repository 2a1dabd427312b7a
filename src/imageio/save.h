#pragma once

#include "imageio/filenames.h"
#include "imageio/problem.h"
#include "imaging/picture.h"

#include <QString>

#include <functional>

class QIODevice;

struct SaveResult
{
    bool ok = false;
    PictureProblem problem;  // why not, when not ok
    QString name;            // the file's name as its messages give it
    bool exists = false;     // refused because path existed and was to be kept
    PictureProblem readBack; // why the written file did not give the picture back, when that failed the save
};

// What a save does with a file that is already there.
enum class ExistingFile { Replace, Keep };

// Reads back a complete saved file before it is synced and takes its name, given as a read-only device at its start;
// a non-empty answer, in the caller's own words, is why the save fails, and then the name keeps what it held.
using SaveCheck = std::function<QString(QIODevice* written)>;

// Writes the picture losslessly (PNG: 8-bit RGB without alpha; BMP: 24 bits per pixel) through a save file:
// an existing file is replaced only by a complete new one and stays untouched on any failure. With Keep, the
// complete file takes the name only if nothing holds it by then, not even a symbolic link, however late it came.
// Before it takes the name, the complete file is read back and compared with the picture pixel by pixel (see
// PictureReadBackProblem); a file that differs fails the save with readBack set, and then check is not called.
[[nodiscard]] SaveResult SavePicture(const Picture& picture, const QString& path, ImageFormat format,
                                     ExistingFile existing = ExistingFile::Replace, const SaveCheck& check = {});
[[nodiscard]] SaveResult SavePicture(const Picture& picture, const NativePath& path, ImageFormat format,
                                     ExistingFile existing = ExistingFile::Replace, const SaveCheck& check = {});

// The serialising step of SavePicture on its own.
[[nodiscard]] SaveResult WritePicture(const Picture& picture, QIODevice* device, ImageFormat format);

// Saves with whatever writer Qt has for the extension of path (case ignored), through a save file.
[[nodiscard]] SaveResult SavePictureByExtension(const Picture& picture, const QString& path);
