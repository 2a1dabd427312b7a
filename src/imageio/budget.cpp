/*
 * Estimates the bytes a load will need and compares them with Qt's allocation limit, read afresh
 * at each call. A limit of zero or less refuses nothing. Refusals carry their numbers in figures,
 * so their order there matters.
 */
#include "imageio/budget.h"

#include "imageio/imageio_internal.h"

#include <QImageReader>
#include <QPixelFormat>

#include <algorithm>

using imageio_internal::MB;

namespace imageio_internal {

qint64 ReaderBytes(QSize size, QImage::Format format)
{
    if (DecodesInPlace(format))
        return 0;
    const bool known = format > QImage::Format_Invalid && format < QImage::NImageFormats;
    const qint64 bits = known ? QImage::toPixelFormat(format).bitsPerPixel() : 32;
    // Each row is rounded up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 words, so 16 bytes.
    return (qint64(size.width()) * bits + 31) / 32 * 4 * qint64(size.height());
}

PictureProblem NoMemory(QSize size)
{
    PictureProblem problem = Problem(PictureProblemKind::NoMemoryFor);
    problem.figures = {size.width(), size.height(), 0, 0};
    return problem;
}

} // namespace imageio_internal

PictureProblem PictureBudgetRefusal(QSize size, qint64 readerBytes, int copies)
{
    const qint64 limit = qint64(QImageReader::allocationLimit()) * MB;
    const qint64 working = qint64(size.width()) * qint64(size.height()) * 4;
    // The reader's image is gone before the command's copies are made.
    const qint64 need = std::max(readerBytes + working, working * (1 + std::max(copies, 0)));
    if (limit <= 0 || need <= limit)
        return {};
    PictureProblem problem = Problem(PictureProblemKind::TooBig);
    // The need is rounded up, so one byte over a 1024 MB limit is reported as 1025 MB, not as 1024
    // of 1024.
    problem.figures = {size.width(), size.height(), (need + MB - 1) / MB, QImageReader::allocationLimit()};
    return problem;
}

PictureProblem FileBudgetRefusal(qint64 fileBytes)
{
    const qint64 limit = qint64(QImageReader::allocationLimit()) * MB;
    if (limit <= 0 || fileBytes <= limit)
        return {};
    PictureProblem problem = Problem(PictureProblemKind::FileTooBig);
    problem.figures = {(fileBytes + MB - 1) / MB, QImageReader::allocationLimit(), 0, 0};
    return problem;
}
