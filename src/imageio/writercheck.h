#pragma once

#include "imaging/picture.h"

#include <QIODevice>
#include <QString>

// Why a writer of the named format cannot start on this picture and device; empty when it can.
inline QString WriterRefusal(const Picture& picture, const QIODevice* device, const char* format)
{
    if (picture.IsEmpty())
        return QStringLiteral("there is no picture to save");
    if (device == nullptr || !device->isWritable())
        return QStringLiteral("the %1 writer has no open device to write to").arg(QLatin1String(format));
    return {};
}
