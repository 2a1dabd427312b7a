#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

enum class ImageFormat { Png, Bmp };

// A file's name as the system holds it: bytes, which on Linux need not be UTF-8. A QString name loses such bytes
// (each becomes U+FFFD), so the tool, which gets its names as bytes, hands them over in this form.
struct NativePath
{
    QByteArray bytes;
};

// The name for messages: U+FFFD for each byte that is not UTF-8.
QString ShownPath(const NativePath& path);

// The extensions, lower case and sorted, of every picture a load accepts with the readers installed.
QStringList PictureExtensions();

// The open dialog's filters: "Pictures (*.bmp *.gif ...)" of every reader installed, then "All files (*)"; the
// window passes the two captions in its language.
QString PictureFileFilter(const QString& pictures = QStringLiteral("Pictures"),
                          const QString& allFiles = QStringLiteral("All files"));

// From the last dot of the file-name part to the end, the dot included; empty when there is none.
QString FileExtension(const QString& name);

/** PNG or BMP by the extension of name, in either case; nothing for any other extension. */
std::optional<ImageFormat> SaveFormatFor(const QString& name);

// name with its extension replaced by ".png", or ".png" appended when it has none.
QString PngNameFor(const QString& name);
