#pragma once

#include "imageio/filenames.h"
#include "imageio/problem.h"
#include "imaging/picture.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class QIODevice;

struct LoadResult
{
    bool ok = false;
    Picture picture;
    PictureProblem problem;           // why not, when not ok
    QString name;                     // the file's name as its messages give it
    QByteArray format;                // the reader that read the file ("png", "jpeg", ...), when ok
    bool transparencyDropped = false; // the file had transparency; the picture is opaque
    bool sixteenBitRounded = false;   // the file had more than 8 bits a channel; the picture has 8
};

// Reads a picture file into the working form: opaque 8-bit red, green and blue, top byte 0. The reader is chosen
// by the extension (case ignored); a name without one is identified by its content, and a file whose content
// belongs to another known format than its extension says is read by that format. On failure problem says why. Only
// regular files are read. A file that ends before its pixel data does is refused; copies is what the caller will add to
// the picture's memory (see PictureBudgetRefusal).
[[nodiscard]] LoadResult LoadPicture(const QString& path, int copies = 0);
[[nodiscard]] LoadResult LoadPicture(const NativePath& path, int copies = 0);

// As LoadPicture, from an open device read from its start; fileNameForFormat gives the extension and the name used
// in messages.
[[nodiscard]] LoadResult LoadPictureFromDevice(QIODevice* device, const QString& fileNameForFormat, int copies = 0);

// As LoadPicture, from memory; fileNameForFormat gives the extension and the name used in messages.
[[nodiscard]] LoadResult LoadPictureFromBytes(const QByteArray& bytes, const QString& fileNameForFormat,
                                              int copies = 0);

struct SizeResult
{
    bool ok = false;
    int32_t width = 0;
    int32_t height = 0;
    PictureProblem problem; // LoadPicture's, when not ok
    QString name;
};

// The size LoadPicture would give, from the file's header where its reader can tell it without decoding; otherwise,
// and for every file LoadPicture would refuse by its name, type or size, or as cut short before its pixel data ends,
// through LoadPicture with its messages. A file damaged otherwise after its header still gives its size.
[[nodiscard]] SizeResult ReadPictureSize(const QString& path);
[[nodiscard]] SizeResult ReadPictureSize(const NativePath& path);
