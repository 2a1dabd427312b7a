#pragma once

#include <QString>
#include <QStringList>

#include <optional>

enum class ImageFormat { Png, Bmp };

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
