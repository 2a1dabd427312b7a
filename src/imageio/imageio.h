#pragma once

#include "imaging/picture.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;

// The most a picture may take once decoded, in MB, for Qt's reader and for the working picture alike.
// A 100-megapixel photo needs 400 MB as 32-bit words and 800 MB while a 16-bit reader holds it; beyond
// 1 GB a file is far more likely a decompression bomb (a few KB claiming 40000 x 40000) than a photo.
inline constexpr int ImageAllocationLimitMB = 1024;

// Call once at start, before the first load: raises Qt's reader allocation limit to ImageAllocationLimitMB.
void ConfigureImageReaders();

// The open dialog's filters: "Pictures (*.bmp *.gif ...)" of every reader installed, then "All files (*)".
QString PictureFileFilter();

struct LoadResult
{
    bool ok = false;
    Picture picture;
    QString error;
    QByteArray format;                // the reader that read the file ("png", "jpeg", ...), when ok
    bool transparencyDropped = false; // the file had transparency; the picture is opaque
    bool sixteenBitRounded = false;   // the file had more than 8 bits a channel; the picture has 8
};

// Reads a picture file into the working form: opaque 8-bit red, green and blue, top byte 0. The reader is chosen
// by the extension (case ignored); a name without one is identified by its content, and a file whose content
// belongs to another known format than its extension says is read by that format. On failure error names the
// file and the reason.
[[nodiscard]] LoadResult LoadPicture(const QString& path);

// As LoadPicture, from memory; fileNameForFormat gives the extension and the name used in messages.
[[nodiscard]] LoadResult LoadPictureFromBytes(const QByteArray& bytes, const QString& fileNameForFormat);

struct SizeResult
{
    bool ok = false;
    int32_t width = 0;
    int32_t height = 0;
    QString error;
};

// The size LoadPicture would give, from the file's header where its reader can tell it without decoding; otherwise,
// and for every file LoadPicture would refuse by its name, type or size, through LoadPicture with its messages. A
// file damaged after its header still gives its size.
[[nodiscard]] SizeResult ReadPictureSize(const QString& path);

enum class ImageFormat { Png, Bmp };

struct SaveResult
{
    bool ok = false;
    QString error;
};

// Writes the picture losslessly (PNG: 8-bit RGB without alpha; BMP: 24 bits per pixel) through a save file:
// an existing file is replaced only by a complete new one and stays untouched on any failure.
[[nodiscard]] SaveResult SavePicture(const Picture& picture, const QString& path, ImageFormat format);

// The serialising step of SavePicture on its own.
[[nodiscard]] SaveResult WritePicture(const Picture& picture, QIODevice* device, ImageFormat format);

// Saves with whatever writer Qt has for the extension of path (case ignored), through a save file.
[[nodiscard]] SaveResult SavePictureByExtension(const Picture& picture, const QString& path);

// A display copy: Format_RGB32 with the top byte 0xFF.
QImage ToQImage(const Picture& picture);

// The working form of any QImage; alpha is dropped with the colour values kept.
Picture FromQImage(const QImage& image);

// From the last dot of the file-name part to the end, the dot included; empty when there is none.
QString FileExtension(const QString& name);

// name with its extension replaced by ".png", or ".png" appended when it has none.
QString PngNameFor(const QString& name);
