#pragma once

#include "imaging/picture.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

// The most one load, and the command that works on what it loaded, may hold in pictures, in MB: the reader's own
// image while it decodes, the working picture, and every further working picture the command makes (Insert's copy,
// the covert rendering). A 100-megapixel photo needs 400 MB as 32-bit words; beyond 1 GB a file is far more likely a
// decompression bomb (a few KB claiming 40000 x 40000) than a photo. Qt's readers are held to the same figure.
inline constexpr int ImageAllocationLimitMB = 1024;

// Call once at start, before the first load: raises Qt's reader allocation limit to ImageAllocationLimitMB and
// keeps the readers' own warnings about damaged files off standard error, where the one message of the load
// says what matters. Setting the environment variable VELBRANT_DEBUG_IMAGEIO keeps those warnings.
void ConfigureImageReaders();

// Empty when a width x height picture may be loaded: a reader holding readerBytes of its own beside the working
// picture (0 when it decodes straight into it), and the caller then making copies more working pictures, stay
// within the limit (QImageReader::allocationLimit(), set to ImageAllocationLimitMB). Otherwise the reason to show
// after "Cannot load picture "NAME": ". Every decoder asks this before it allocates.
[[nodiscard]] QString PictureBudgetRefusal(QSize size, qint64 readerBytes, int copies);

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
// file and the reason. Only regular files are read. A file that ends before its pixel data does is refused; copies
// is what the caller will add to the picture's memory (see PictureBudgetRefusal).
[[nodiscard]] LoadResult LoadPicture(const QString& path, int copies = 0);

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
    bool exists = false; // refused because path existed and was to be kept
};

// What a save does with a file that is already there.
enum class ExistingFile { Replace, Keep };

// Reads back a complete saved file before it is synced and takes its name, given as a read-only device at its start;
// a non-empty answer is why the save fails, and then the name keeps what it held.
using SaveCheck = std::function<QString(QIODevice* written)>;

// Writes the picture losslessly (PNG: 8-bit RGB without alpha; BMP: 24 bits per pixel) through a save file:
// an existing file is replaced only by a complete new one and stays untouched on any failure. With Keep, the
// complete file takes the name only if nothing holds it by then, not even a symbolic link, however late it came.
// The picture is not read again once check is called, so check may release it.
[[nodiscard]] SaveResult SavePicture(const Picture& picture, const QString& path, ImageFormat format,
                                     ExistingFile existing = ExistingFile::Replace, const SaveCheck& check = {});

// The serialising step of SavePicture on its own.
[[nodiscard]] SaveResult WritePicture(const Picture& picture, QIODevice* device, ImageFormat format);

// Saves with whatever writer Qt has for the extension of path (case ignored), through a save file.
[[nodiscard]] SaveResult SavePictureByExtension(const Picture& picture, const QString& path);

// A display copy: Format_RGB32 with the top byte 0xFF.
QImage ToQImage(const Picture& picture);

// The working form of any QImage; alpha is dropped with the colour values kept. Converted in small bands on the
// calling thread, so it needs no more memory than the result and no thread it might not get.
Picture FromQImage(const QImage& image);

// From the last dot of the file-name part to the end, the dot included; empty when there is none.
QString FileExtension(const QString& name);

/** PNG or BMP by the extension of name, in either case; nothing for any other extension. */
std::optional<ImageFormat> SaveFormatFor(const QString& name);

// name with its extension replaced by ".png", or ".png" appended when it has none.
QString PngNameFor(const QString& name);
