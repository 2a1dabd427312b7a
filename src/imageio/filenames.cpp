/*
 * Maps file names to picture formats and back to the extensions a dialog offers. A fixed table
 * joins the spellings of one format, such as jpg and jfif, and Qt's list of installed formats
 * extends it. Loading looks a lower-case extension up in both; saving knows two extensions only.
 * The functions that split a name share one rule for where its extension starts.
 */
#include "imageio/filenames.h"

#include "imageio/imageio_internal.h"

#include <QFile>
#include <QImageReader>
#include <QStringList>

namespace imageio_internal {

const QList<std::pair<const char*, const char*>>& ExtensionTable()
{
    static const QList<std::pair<const char*, const char*>> table = {
        {"bmp", "bmp"}, {"png", "png"},  {"jpeg", "jpeg"}, {"jpg", "jpeg"},  {"jpe", "jpeg"}, {"jfif", "jpeg"},
        {"gif", "gif"}, {"tif", "tiff"}, {"tiff", "tiff"}, {"pbm", "pbm"},   {"pgm", "pgm"},  {"ppm", "ppm"},
        {"xpm", "xpm"}, {"ico", "ico"},  {"cur", "cur"},   {"icns", "icns"},
    };
    return table;
}

// The comparison is case-sensitive, so callers lower the extension first. A table hit is returned
// without asking whether its reader is installed; PictureExtensions checks that itself.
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

} // namespace imageio_internal

using imageio_internal::ExtensionTable;
using imageio_internal::ReaderFormatFor;

QStringList PictureExtensions()
{
    const QList<QByteArray> installed = QImageReader::supportedImageFormats();
    QStringList extensions;
    for (const auto& [ext, format] : ExtensionTable()) {
        if (installed.contains(QByteArray(format)))
            extensions << QString::fromLatin1(ext);
    }
    for (const QByteArray& format : installed) {
        const QString ext = QString::fromLatin1(format).toLower();
        // The table's own formats come up again in Qt's list, so extensions already added are
        // passed over.
        if (!extensions.contains(ext) && !ReaderFormatFor(ext).isEmpty())
            extensions << ext;
    }
    extensions.sort();
    return extensions;
}

QString PictureFileFilter(const QString& pictures, const QString& allFiles)
{
    const QStringList extensions = PictureExtensions();
    // Some desktops' dialogs match case-sensitively, and cameras write "IMG_0001.JPG".
    QStringList patterns;
    // Each extension gives two patterns, as in "*.jpg *.JPG"; a mixed spelling such as ".Jpg" is
    // in neither.
    for (const QString& ext : extensions)
        patterns << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
    return QStringLiteral("%1 (%2);;%3 (*)").arg(pictures, patterns.join(QLatin1Char(' ')), allFiles);
}

QString FileExtension(const QString& name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name does not count: "a.b/c" has its dot at 1 and its slash at 3, so the
    // result is empty. With neither present both are -1, which is empty too.
    return dot > slash ? name.mid(dot) : QString();
}

std::optional<ImageFormat> SaveFormatFor(const QString& name)
{
    const QString extension = FileExtension(name).toLower();
    if (extension == QLatin1String(".png"))
        return ImageFormat::Png;
    if (extension == QLatin1String(".bmp"))
        return ImageFormat::Bmp;
    return std::nullopt;
}

QString PngNameFor(const QString& name)
{
    // "photo.jpg" keeps 9 - 4 = 5 characters and becomes "photo.png".
    return name.left(name.size() - FileExtension(name).size()) + QStringLiteral(".png");
}

QString ShownPath(const NativePath& path)
{
    return QFile::decodeName(path.bytes);
}
