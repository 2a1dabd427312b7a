#pragma once

#include "imageio/problem.h"
#include "imaging/picture.h"

#include <QIODevice>
#include <QString>

// Why a writer of the named format cannot start on this picture and device; no problem when it can.
inline PictureProblem WriterRefusal(const Picture& picture, const QIODevice* device, const char* format)
{
    if (picture.IsEmpty())
        return Problem(PictureProblemKind::NoPicture);
    if (device == nullptr || !device->isWritable()) {
        PictureProblem problem = Problem(PictureProblemKind::NoDevice);
        problem.format = QLatin1String(format);
        return problem;
    }
    return {};
}

// "writing FORMAT failed (cause)".
inline PictureProblem WritingFailed(const char* format, PictureProblem cause)
{
    PictureProblem problem = Problem(PictureProblemKind::WritingFailed);
    problem.format = QLatin1String(format);
    problem.causes = {std::move(cause)};
    return problem;
}
