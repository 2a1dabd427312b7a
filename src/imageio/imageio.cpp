#include "imageio/imageio.h"

#include "imageio/bmpwriter.h"
#include "imageio/pngreader.h"
#include "imageio/pngwriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPixelFormat>
#include <QSaveFile>
#include <QStorageInfo>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <new>
#include <optional>
#include <utility>

namespace {

constexpr uint32_t ColourMask = 0x00FFFFFFu;
constexpr qint64 MB = 1024 * 1024;

// Qt's format key for each extension we accept; the rest are refused even when Qt could read them.
const QList<std::pair<const char*, const char*>>& ExtensionTable()
{
    static const QList<std::pair<const char*, const char*>> table = {
        {"bmp", "bmp"}, {"png", "png"},  {"jpeg", "jpeg"}, {"jpg", "jpeg"},  {"jpe", "jpeg"}, {"jfif", "jpeg"},
        {"gif", "gif"}, {"tif", "tiff"}, {"tiff", "tiff"}, {"pbm", "pbm"},   {"pgm", "pgm"},  {"ppm", "ppm"},
        {"xpm", "xpm"}, {"ico", "ico"},  {"cur", "cur"},   {"icns", "icns"},
    };
    return table;
}

QByteArray ReaderFormatFor(const QString& extension)
{
    for (const auto& [ext, format] : ExtensionTable())
        if (extension == QLatin1String(ext))
            return format;
    // Whatever else the installed plugins read (WebP, TGA, ...) opens too; saving stays PNG or BMP.
    const QByteArray key = extension.toLatin1();
    if (!key.isEmpty() && QImageReader::supportedImageFormats().contains(key))
        return key;
    return {};
}

bool IsAcceptedContent(const QByteArray& format)
{
    return !format.isEmpty() && !ReaderFormatFor(QString::fromLatin1(format)).isEmpty();
}

QString Extension(const QString& name)
{
    return FileExtension(name).mid(1).toLower();
}

QString LoadError(const QString& name, const QString& reason)
{
    return QStringLiteral("Cannot load picture \"%1\": %2.").arg(name, reason);
}

QString SaveError(const QString& name, const QString& reason)
{
    return QStringLiteral("Cannot save picture \"%1\": %2.").arg(name, reason);
}

// The working picture needs 4 bytes a pixel whatever the file holds, so it counts as well as the reader's own form.
qint64 DecodedBytes(QSize size, QImage::Format format)
{
    const bool known = format > QImage::Format_Invalid && format < QImage::NImageFormats;
    const int readerBits = known ? QImage::toPixelFormat(format).bitsPerPixel() : 32;
    const qint64 bits = std::max(readerBits, 32);
    return (qint64(size.width()) * bits + 31) / 32 * 4 * qint64(size.height());
}

QString TooBig(QSize size, qint64 bytes)
{
    return QStringLiteral("it is too big: %1 x %2 pixels need %3 MB, more than the %4 MB a picture may take")
        .arg(size.width())
        .arg(size.height())
        .arg((bytes + MB - 1) / MB)
        .arg(QImageReader::allocationLimit());
}

struct Decoded
{
    Picture picture;
    QString reason;     // set when picture is empty
    bool final = false; // no other reader should be tried
    bool transparencyDropped = false;
    bool sixteenBitRounded = false;
};

Decoded Refused(QString reason, bool final)
{
    Decoded result;
    result.reason = std::move(reason);
    result.final = final;
    return result;
}

// The reader's 32-bit words become the working words: straight into the picture's own buffer when the reader fills
// an image it is handed (no second full-size image, no copy), copied from the reader's image otherwise.
Decoded ReadWords(QImageReader& reader, QSize size, QImage::Format format, const QString& readerName)
{
    Decoded result;
    QImage image;
    if (size.isValid() && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32)) {
        result.picture = Picture(size.width(), size.height());
        auto* words = reinterpret_cast<uchar*>(result.picture.Words().data());
        image = QImage(words, size.width(), size.height(), qsizetype(size.width()) * 4, format);
        const bool read = reader.read(&image);
        if (read && image.constBits() == words) {
            uint32_t opaque = 0xFF000000u;
            for (uint32_t& word : result.picture.Words()) {
                opaque &= word;
                word &= ColourMask;
            }
            result.transparencyDropped = format == QImage::Format_ARGB32 && opaque != 0xFF000000u;
            return result;
        }
        if (!read)
            image = QImage(); // let go of the buffer before it is freed
        result.picture = Picture();
    } else if (!reader.read(&image)) {
        image = QImage();
    }
    if (image.isNull())
        return Refused(QStringLiteral("the %1 reader says \"%2\"").arg(readerName, reader.errorString()), false);

    // A reader that could not tell its size in advance is held to the limit now, before the working copy.
    const qint64 limit = qint64(QImageReader::allocationLimit()) * MB;
    if (const qint64 bytes = DecodedBytes(image.size(), image.format()); limit > 0 && bytes > limit)
        return Refused(TooBig(image.size(), bytes), true);
    result.transparencyDropped = image.hasAlphaChannel();
    const QPixelFormat::TypeInterpretation values = QImage::toPixelFormat(image.format()).typeInterpretation();
    result.sixteenBitRounded = values == QPixelFormat::UnsignedShort || values == QPixelFormat::FloatingPoint;
    result.picture = FromQImage(image);
    if (result.picture.IsEmpty())
        result.reason = QStringLiteral("the picture could not be converted to 8-bit RGB");
    return result;
}

Decoded DecodeWithQt(QIODevice* device, const QByteArray& format)
{
    device->seek(0);
    QImageReader reader(device, format);
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    // A reader that failed on the header may report any format at all, so it is asked only after a size.
    const QImage::Format readerFormat = size.isValid() ? reader.imageFormat() : QImage::Format_Invalid;
    const qint64 limit = qint64(QImageReader::allocationLimit()) * MB;
    if (const qint64 bytes = DecodedBytes(size, readerFormat); limit > 0 && size.isValid() && bytes > limit)
        return Refused(TooBig(size, bytes), true);
    try {
        return ReadWords(reader, size, readerFormat, QString::fromLatin1(format).toUpper());
    } catch (const std::bad_alloc&) {
        return Refused(
            QStringLiteral("there is not enough memory for %1 x %2 pixels").arg(size.width()).arg(size.height()), true);
    }
}

// Most PNG files are read by our own reader, straight from the file's bytes into the working words; nullopt leaves the
// file to Qt's reader.
std::optional<Decoded> DecodePngFast(QIODevice* device)
{
    QByteArray copy;
    const uchar* bytes = nullptr;
    qint64 size = 0;
    auto* file = qobject_cast<QFile*>(device);
    uchar* mapped = file != nullptr ? file->map(0, file->size()) : nullptr;
    if (auto* buffer = qobject_cast<QBuffer*>(device)) {
        bytes = reinterpret_cast<const uchar*>(buffer->data().constData());
        size = buffer->data().size();
    } else if (mapped != nullptr) {
        bytes = mapped;
        size = file->size();
    } else {
        device->seek(0);
        copy = device->readAll();
        bytes = reinterpret_cast<const uchar*>(copy.constData());
        size = copy.size();
    }
    const qint64 limit = qint64(QImageReader::allocationLimit()) * MB;
    PngReadResult read = ReadPng(bytes, std::size_t(size), limit > 0 ? uint64_t(limit) : UINT64_MAX);
    if (mapped != nullptr)
        file->unmap(mapped);
    const QSize pixels(read.header.width, read.header.height);
    switch (read.status) {
    case PngReadStatus::Decoded: {
        Decoded decoded{std::move(read.picture), {}, false};
        // Grey with alpha and RGBA: the alpha channel is what the working form leaves out.
        decoded.transparencyDropped = read.header.colourType == 4 || read.header.colourType == 6;
        return decoded;
    }
    case PngReadStatus::Damaged:
        // Qt's reader names what it finds wrong; what only our stricter checks catch is refused all the same.
        if (Decoded qt = DecodeWithQt(device, "png"); qt.picture.IsEmpty())
            return qt;
        return Refused(QStringLiteral("the file is truncated or damaged"), true);
    case PngReadStatus::TooBig:
        return Refused(TooBig(pixels, qint64(pixels.width()) * pixels.height() * 4), true);
    case PngReadStatus::OutOfMemory:
        return Refused(
            QStringLiteral("there is not enough memory for %1 x %2 pixels").arg(pixels.width()).arg(pixels.height()),
            true);
    case PngReadStatus::NotHandled:
        break;
    }
    return std::nullopt;
}

Decoded Decode(QIODevice* device, const QByteArray& format)
{
    if (format == "png")
        if (std::optional<Decoded> fast = DecodePngFast(device))
            return std::move(*fast);
    return DecodeWithQt(device, format);
}

LoadResult LoadFromDevice(QIODevice* device, const QString& name)
{
    LoadResult result;
    if (!device->isSequential() && device->size() == 0) {
        result.error = LoadError(name, QStringLiteral("the file is empty"));
        return result;
    }

    const QString extension = Extension(name);
    QByteArray format;
    if (extension.isEmpty()) {
        format = QImageReader::imageFormat(device);
        if (!IsAcceptedContent(format)) {
            result.error = LoadError(name, QStringLiteral("the name has no extension and the content is not "
                                                          "a known picture format"));
            return result;
        }
    } else {
        format = ReaderFormatFor(extension);
        if (format.isEmpty()) {
            result.error = LoadError(name, QStringLiteral("no reader for the extension \".%1\"").arg(extension));
            return result;
        }
    }

    Decoded decoded = Decode(device, format);
    if (decoded.picture.IsEmpty() && !decoded.final) {
        // A misnamed file (a PNG saved as .jpg) is common and harmless to read by its content.
        device->seek(0);
        const QByteArray content = QImageReader::imageFormat(device);
        if (IsAcceptedContent(content) && content != format) {
            decoded = Decode(device, content);
            format = content;
        }
    }
    if (decoded.picture.IsEmpty()) {
        result.error = LoadError(name, decoded.reason);
        return result;
    }
    result.picture = std::move(decoded.picture);
    result.format = format;
    result.transparencyDropped = decoded.transparencyDropped;
    result.sixteenBitRounded = decoded.sixteenBitRounded;
    result.ok = true;
    return result;
}

QString WriteImage(const QImage& image, QIODevice* device, const QByteArray& format, int quality = -1)
{
    const QString what = QString::fromLatin1(format).toUpper();
    if (image.isNull())
        return QStringLiteral("there is no picture to save");
    if (device == nullptr || !device->isWritable())
        return QStringLiteral("the %1 writer has no open device to write to").arg(what);
    QImageWriter writer(device, format);
    writer.setQuality(quality);
    const bool written = writer.write(image);
    QString deviceError;
    if (auto* file = qobject_cast<QFileDevice*>(device); file != nullptr && file->error() != QFileDevice::NoError)
        deviceError = file->errorString();
    if (written && deviceError.isEmpty())
        return {};
    QStringList causes;
    if (!written)
        causes << writer.errorString();
    if (!deviceError.isEmpty() && !causes.contains(deviceError))
        causes << deviceError;
    // Qt's writers lose the system's reason on a full disk and say "Unknown error"; the disk itself can tell.
    if (auto* file = qobject_cast<QFileDevice*>(device); file != nullptr && !file->fileName().isEmpty()) {
        const QStorageInfo storage(QFileInfo(file->fileName()).absolutePath());
        if (storage.isValid() && storage.bytesAvailable() < image.sizeInBytes())
            causes = QStringList{QStringLiteral("No space left on device")};
    }
    return QStringLiteral("writing %1 failed (%2)").arg(what, causes.join(QStringLiteral("; ")));
}

SaveResult SaveThrough(const QString& path, const std::function<QString(QIODevice*)>& write)
{
    SaveResult result;
    const QDir folder = QFileInfo(path).absoluteDir();
    if (!folder.exists()) {
        result.error = SaveError(path, QStringLiteral("the folder \"%1\" does not exist").arg(folder.path()));
        return result;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = SaveError(path, file.errorString());
        return result;
    }
    const QString reason = write(&file);
    if (!reason.isEmpty()) {
        file.cancelWriting(); // the destructor then discards the temporary file
        result.error = SaveError(path, reason);
        return result;
    }
    if (!file.commit()) {
        result.error = SaveError(path, file.errorString());
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace

QString PictureFileFilter()
{
    const QList<QByteArray> installed = QImageReader::supportedImageFormats();
    QStringList extensions;
    for (const auto& [ext, format] : ExtensionTable()) {
        if (installed.contains(QByteArray(format)))
            extensions << QString::fromLatin1(ext);
    }
    for (const QByteArray& format : installed) {
        const QString ext = QString::fromLatin1(format).toLower();
        if (!extensions.contains(ext) && !ReaderFormatFor(ext).isEmpty())
            extensions << ext;
    }
    extensions.sort();
    // Some desktops' dialogs match case-sensitively, and cameras write "IMG_0001.JPG".
    QStringList patterns;
    for (const QString& ext : extensions)
        patterns << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
    return QStringLiteral("Pictures (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
}

void ConfigureImageReaders()
{
    QImageReader::setAllocationLimit(ImageAllocationLimitMB);
}

LoadResult LoadPicture(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        LoadResult result;
        result.error = LoadError(path, QStringLiteral("it is a folder"));
        return result;
    }
    if (!info.exists()) {
        LoadResult result;
        result.error = LoadError(path, QStringLiteral("the file does not exist"));
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LoadResult result;
        result.error = LoadError(path, QStringLiteral("the file cannot be opened (%1)").arg(file.errorString()));
        return result;
    }
    return LoadFromDevice(&file, path);
}

LoadResult LoadPictureFromBytes(const QByteArray& bytes, const QString& fileNameForFormat)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return LoadFromDevice(&buffer, fileNameForFormat);
}

SizeResult ReadPictureSize(const QString& path)
{
    SizeResult result;
    QFile file(path);
    if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) && file.size() > 0) {
        const QString extension = Extension(path);
        const QByteArray content = QImageReader::imageFormat(&file);
        const QByteArray format = extension.isEmpty() ? content : ReaderFormatFor(extension);
        QSize size;
        // Only where name and content agree: a misnamed file takes the load's own way to its reader.
        if (IsAcceptedContent(content) && format == content) {
            file.seek(0);
            PngHeader header;
            if (format == "png") {
                const QByteArray head = file.read(64);
                if (ReadPngHeader(reinterpret_cast<const uint8_t*>(head.constData()), std::size_t(head.size()), &header))
                    size = QSize(header.width, header.height);
            } else {
                QImageReader reader(&file, format);
                reader.setAutoDetectImageFormat(false);
                size = reader.size();
            }
        }
        // Far enough below the budget that no reader's own form of the picture could exceed it.
        const qint64 limit = qint64(QImageReader::allocationLimit()) * MB;
        if (size.isValid() && !size.isEmpty() && (limit <= 0 || qint64(size.width()) * size.height() * 8 <= limit)) {
            result.ok = true;
            result.width = size.width();
            result.height = size.height();
            return result;
        }
    }
    LoadResult loaded = LoadPicture(path);
    result.ok = loaded.ok;
    result.width = loaded.picture.Width();
    result.height = loaded.picture.Height();
    result.error = loaded.error;
    return result;
}

SaveResult WritePicture(const Picture& picture, QIODevice* device, ImageFormat format)
{
    SaveResult result;
    // Our own PNG writer: Qt's takes several seconds for a photo and gives a file no smaller.
    if (format == ImageFormat::Png) {
        result.ok = WritePng(picture, device, &result.error);
        return result;
    }
    // And our own BMP writer: Qt's makes a write call per row.
    result.ok = WriteBmp(picture, device, &result.error);
    return result;
}

SaveResult SavePicture(const Picture& picture, const QString& path, ImageFormat format)
{
    if (picture.IsEmpty()) // refused before a save file would replace anything
        return SaveResult{false, SaveError(path, QStringLiteral("there is no picture to save"))};
    return SaveThrough(path, [&](QIODevice* device) { return WritePicture(picture, device, format).error; });
}

SaveResult SavePictureByExtension(const Picture& picture, const QString& path)
{
    const QString extension = Extension(path);
    if (extension == QLatin1String("png"))
        return SavePicture(picture, path, ImageFormat::Png);
    if (extension == QLatin1String("bmp"))
        return SavePicture(picture, path, ImageFormat::Bmp);

    QByteArray format = extension.toLatin1();
    if (format == "jpe" || format == "jfif")
        format = "jpeg";
    if (extension.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) {
        const QString reason = extension.isEmpty()
                                   ? QStringLiteral("the name has no extension to choose a writer by")
                                   : QStringLiteral("no writer for the extension \".%1\"").arg(extension);
        return SaveResult{false, SaveError(path, reason)};
    }
    if (picture.IsEmpty())
        return SaveResult{false, SaveError(path, QStringLiteral("there is no picture to save"))};
    // Other writers may take RGB32's top byte for alpha, so they get a proper display copy.
    const QImage image = ToQImage(picture);
    return SaveThrough(path, [&](QIODevice* device) { return WriteImage(image, device, format); });
}

QImage ToQImage(const Picture& picture)
{
    if (picture.IsEmpty())
        return {};
    QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const int32_t width = picture.Width();
    for (int32_t y = 0; y < picture.Height(); ++y) {
        const uint32_t* source = picture.ScanLine(y);
        auto* target = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int32_t x = 0; x < width; ++x)
            target[x] = source[x] | ~ColourMask;
    }
    return image;
}

Picture FromQImage(const QImage& image)
{
    if (image.isNull())
        return {};
    QImage words;
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        words = image;
        break;
    default:
        // Qt drops straight alpha and divides premultiplied colours back out: the colours stay, nothing is blended.
        words = image.convertToFormat(QImage::Format_RGB32);
        break;
    }
    if (words.isNull())
        return {};
    Picture picture(words.width(), words.height());
    const int32_t width = picture.Width();
    for (int32_t y = 0; y < picture.Height(); ++y) {
        const auto* source = reinterpret_cast<const uint32_t*>(words.constScanLine(y));
        uint32_t* target = picture.ScanLine(y);
        for (int32_t x = 0; x < width; ++x)
            target[x] = source[x] & ColourMask;
    }
    return picture;
}

QString FileExtension(const QString& name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? name.mid(dot) : QString();
}

QString PngNameFor(const QString& name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? name.left(dot) : name) + QStringLiteral(".png");
}
