#pragma once

#include "benchpictures.h"

#include <QDir>
#include <QImage>
#include <QStringList>

#include <cstdint>

// Where Debian's python3-skimage keeps its sample photographs.
inline const char* const kPhotoFolder = "/usr/lib/python3/dist-packages/skimage/data";

// A 24-megapixel mosaic of real photographs, each tile one of the samples, mirrored one way or another, so that no
// run of a row repeats within deflate's 32 KiB window and PNG compresses it as it would a photo. Empty when the
// samples are missing.
inline Picture PhotoMosaic()
{
    QList<QImage> photos;
    for (const char* name : {"astronaut.png", "coffee.png", "chelsea.png", "motorcycle_left.png", "rocket.jpg",
                             "hubble_deep_field.jpg", "retina.jpg", "ihc.png"}) {
        const QImage photo(QDir(QString::fromLatin1(kPhotoFolder)).filePath(QString::fromLatin1(name)));
        if (photo.isNull())
            return {};
        photos << photo.convertToFormat(QImage::Format_RGB32);
    }
    Picture picture(PhotoWidth, PhotoHeight);
    int tile = 0;
    for (int32_t top = 0; top < PhotoHeight;) {
        int32_t rowHeight = PhotoHeight - top;
        for (int32_t left = 0; left < PhotoWidth; ++tile) {
            const QImage& source = photos[tile % photos.size()];
            const QImage image = source.mirrored((tile / photos.size()) % 2 == 1, (tile / 3) % 2 == 1);
            const int32_t w = std::min<int32_t>(image.width(), PhotoWidth - left);
            const int32_t h = std::min<int32_t>(image.height(), PhotoHeight - top);
            rowHeight = std::min(rowHeight, h);
            for (int32_t y = 0; y < h; ++y) {
                const auto* from = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
                uint32_t* to = picture.ScanLine(top + y) + left;
                for (int32_t x = 0; x < w; ++x)
                    to[x] = from[x] & 0x00FFFFFFu;
            }
            left += w;
        }
        top += rowHeight;
    }
    return picture;
}

// Gradients without noise: deflate finds long matches, so the row filters weigh more than in a photo.
inline Picture SmoothGradient()
{
    Picture picture(PhotoWidth, PhotoHeight);
    for (int32_t y = 0; y < PhotoHeight; ++y) {
        uint32_t* row = picture.ScanLine(y);
        for (int32_t x = 0; x < PhotoWidth; ++x) {
            const auto red = uint32_t(255 * x / PhotoWidth);
            const auto green = uint32_t(255 * y / PhotoHeight);
            const auto blue = uint32_t(255 * (x + y) / (PhotoWidth + PhotoHeight));
            row[x] = (red << 16) | (green << 8) | blue;
        }
    }
    return picture;
}
