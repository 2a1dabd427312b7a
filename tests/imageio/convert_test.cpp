#include "imageio/imageio.h"
#include "support.h"

#include <gtest/gtest.h>

namespace {

TEST(Convert, ToQImageIsOpaqueRgb32AndFromQImageReturnsTheColours)
{
    for (auto [width, height] : {std::pair{1, 1}, {1, 7}, {7, 1}, {33, 5}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height << ", seed 7");
        const Picture picture = NoisePicture(width, height, 7, TopByte::Random);
        const QImage image = ToQImage(picture);
        ASSERT_EQ(image.format(), QImage::Format_RGB32);
        ASSERT_EQ(image.size(), QSize(width, height));
        // The raw words: QImage::pixel() would report 0xFF in the top byte whatever is stored.
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(row[x], picture.At(x, y) | 0xFF000000u) << x << "," << y;
        }
        EXPECT_EQ(FromQImage(image), ColoursOnly(picture));
    }
}

TEST(Convert, NothingStaysNothing)
{
    EXPECT_TRUE(ToQImage(Picture()).isNull());
    EXPECT_TRUE(FromQImage(QImage()).IsEmpty());
}

TEST(Convert, FromQImageDropsAlphaAndKeepsTheColour)
{
    struct Case
    {
        const char* label;
        QImage::Format format;
        QRgb stored; // as QImage::setPixel takes it for the format
        uint32_t word;
        QImage::Format sameKind[2]; // other layouts of that alpha kind, as readers hand them over
    };
    // 0x11, 0x22, 0x55 premultiplied by 0x55 / 0xFF are exactly 0x33, 0x66, 0xFF.
    const Case cases[] = {
        {"straight, alpha 0",
         QImage::Format_ARGB32,
         0x00123456,
         0x123456,
         {QImage::Format_RGBA8888, QImage::Format_RGBA64}},
        {"straight, alpha 0x80",
         QImage::Format_ARGB32,
         0x80FF0081,
         0xFF0081,
         {QImage::Format_RGBA8888, QImage::Format_RGBA64}},
        {"premultiplied, alpha 0x55",
         QImage::Format_ARGB32_Premultiplied,
         0x55112255,
         0x3366FF,
         {QImage::Format_RGBA8888_Premultiplied, QImage::Format_RGBA64_Premultiplied}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QImage argb(1, 1, QImage::Format_ARGB32);
        argb.setPixel(0, 0, c.stored);
        const QImage image = argb.reinterpretAsFormat(c.format) ? argb : QImage();
        ASSERT_FALSE(image.isNull());
        for (const QImage& source :
             {image, image.convertToFormat(c.sameKind[0]), image.convertToFormat(c.sameKind[1])}) {
            SCOPED_TRACE(int(source.format()));
            EXPECT_EQ(WordsOf(FromQImage(source)), std::vector<uint32_t>{c.word});
        }
    }
}

TEST(Names, PngNameAndExtension)
{
    const struct
    {
        const char* name;
        const char* extension;
        const char* png;
    } cases[] = {
        {"photo.JPG", ".JPG", "photo.png"},
        {"photo", "", "photo.png"},
        {"/a.b/photo", "", "/a.b/photo.png"},
        {"photo.tar.gz", ".gz", "photo.tar.png"},
        {"/pictures/cat.jpg", ".jpg", "/pictures/cat.png"},
        {"photo.", ".", "photo.png"},
        {"photo.png", ".png", "photo.png"},
        {"", "", ".png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileExtension(QString::fromUtf8(c.name)).toStdString(), c.extension);
        EXPECT_EQ(PngNameFor(QString::fromUtf8(c.name)).toStdString(), c.png);
    }
}

} // namespace
