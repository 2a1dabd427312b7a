#pragma once

#include <QByteArray>

class QIODevice;

// Whether the file on device ends before the pixel data its own structure promises. Qt's BMP, JPEG and GIF readers
// report success for such a file and leave the missing part grey, black or as whatever memory held, so the load
// asks this first. Only "bmp", "jpeg" and "gif" are checked; for any other format, and for content that is not of
// the format at all (the reader then refuses it), the answer is false. The device is left at position 0.
[[nodiscard]] bool IsCutShort(QIODevice* device, const QByteArray& format);
