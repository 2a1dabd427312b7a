#pragma once

#include "imageio/problem.h"

#include <QSize>
#include <QtGlobal>

// The most one load, and the command that works on what it loaded, may hold in pictures, in MB: the reader's own
// image while it decodes, the working picture, and every further working picture the command makes (Insert's copy,
// the covert rendering). A 100-megapixel photo needs 400 MB as 32-bit words; beyond 1 GB a file is far more likely a
// decompression bomb (a few KB claiming 40000 x 40000) than a photo. Qt's readers are held to the same figure.
inline constexpr int ImageAllocationLimitMB = 1024;

// Empty when a width x height picture may be loaded: a reader holding readerBytes of its own beside the working
// picture (0 when it decodes straight into it), and the caller then making copies more working pictures, stay
// within the limit (QImageReader::allocationLimit(), set to ImageAllocationLimitMB): no problem. Otherwise TooBig
// with the figures. Every decoder asks this before it allocates.
[[nodiscard]] PictureProblem PictureBudgetRefusal(QSize size, qint64 readerBytes, int copies);

// No problem when a file of this many bytes may be read: no picture within the limit comes from a larger file, and
// our readers hold the whole file. Otherwise FileTooBig, given before a byte is read (a sparse file of a few KB on
// disk may claim gigabytes).
[[nodiscard]] PictureProblem FileBudgetRefusal(qint64 fileBytes);
