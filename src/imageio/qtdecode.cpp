#include "imageio/qtdecode.h"

#include "imageio/budget.h"
#include "imageio/imageio_internal.h"
#include "imageio/truncation.h"

#include <QImageReader>
#include <QPixelFormat>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>
#include <new>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

using imageio_internal::ColourMask;
using imageio_internal::Decoded;
using imageio_internal::DecodesInPlace;
using imageio_internal::NoMemory;
using imageio_internal::ReaderBytes;
using imageio_internal::Refused;

namespace {

// Qt 6 converts on one thread below 2^17 pixels (qimage_conversions.cpp); half that leaves a margin.
constexpr int32_t BandPixels = 1 << 16;

QtMessageHandler s_passMessage = nullptr;

// What Qt's image readers and the libraries behind them (libpng, libjpeg, libtiff) say about a damaged file: the
// load's own one-line message already says what matters to the user.
bool IsReaderChatter(const QMessageLogContext& context, const QString& message)
{
    const QLatin1String category(context.category != nullptr ? context.category : "");
    if (category.startsWith(QLatin1String("qt.gui.imageio")) || category.startsWith(QLatin1String("qt.imageformats")))
        return true;
    static const char* const prefixes[] = {"libpng",          "libtiff",        "Corrupt JPEG", "Premature end of JPEG",
                                           "QImageIOHandler", "QIODevice::seek"};
    return std::any_of(std::begin(prefixes), std::end(prefixes),
                       [&](const char* prefix) { return message.startsWith(QLatin1String(prefix)); });
}

bool s_quietReaders = false;

// libpng writes its errors straight to standard error, past any message handler; while a reader decodes, that
// stream goes nowhere. Sanitizer builds keep it, so that a report from inside a reader is seen.
class QuietStandardError
{
public:
    QuietStandardError()
    {
#if !defined(__SANITIZE_ADDRESS__)
        if (!s_quietReaders)
            return;
        std::fflush(stderr);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0)
            return;
        m_saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (m_saved >= 0)
            ::dup2(null, STDERR_FILENO);
        ::close(null);
#endif
    }
    ~QuietStandardError()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int m_saved = -1;
};

void FilterReaderChatter(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg && IsReaderChatter(context, message))
        return;
    if (s_passMessage != nullptr)
        s_passMessage(type, context, message);
}

// The reader's 32-bit words become the working words: straight into the picture's own buffer when the reader fills
// an image it is handed (no second full-size image, no copy), converted from the reader's image otherwise. Either
// image starts zeroed, so rows a reader leaves unwritten are the same black on every run, never old heap.
Decoded ReadWords(QImageReader& reader, QSize size, QImage::Format format, const QString& readerName, int copies)
{
    Decoded result;
    QImage image;
    if (size.isValid() && DecodesInPlace(format)) {
        result.picture = Picture(size.width(), size.height());
        auto* words = reinterpret_cast<uchar*>(result.picture.Words().data());
        image = QImage(words, size.width(), size.height(), qsizetype(size.width()) * 4, format);
        const bool read = reader.read(&image);
        if (read && image.constBits() == words) {
            uint32_t opaque = 0xFF000000u;
            for (uint32_t& word : result.picture.Words()) {
                opaque &= word;
                word &= ColourMask;
            }
            result.transparencyDropped = format == QImage::Format_ARGB32 && opaque != 0xFF000000u;
            return result;
        }
        if (!read)
            image = QImage(); // let go of the buffer before it is freed
        result.picture = Picture();
    } else {
        if (size.isValid() && format != QImage::Format_Invalid) {
            image = QImage(size, format);
            if (image.isNull())
                return Refused(NoMemory(size), true);
            image.fill(0);
        }
        if (!reader.read(&image))
            image = QImage();
    }
    if (image.isNull()) {
        PictureProblem says = Problem(PictureProblemKind::ReaderSays, reader.errorString());
        says.format = readerName;
        return Refused(std::move(says), false);
    }

    // A reader that could not tell its real size in advance (an icon's entry says 256 x 256 whatever its picture
    // holds) is held to the budget now, before the working picture.
    if (PictureProblem refusal = PictureBudgetRefusal(image.size(), image.sizeInBytes(), copies); !refusal.isNone())
        return Refused(std::move(refusal), true);
    result.transparencyDropped = image.hasAlphaChannel();
    const QPixelFormat::TypeInterpretation values = QImage::toPixelFormat(image.format()).typeInterpretation();
    result.sixteenBitRounded = values == QPixelFormat::UnsignedShort || values == QPixelFormat::FloatingPoint;
    try {
        result.picture = FromQImage(image);
    } catch (const std::bad_alloc&) {
        return Refused(NoMemory(image.size()), true);
    }
    if (result.picture.IsEmpty())
        result.problem = Problem(PictureProblemKind::NotConvertible);
    return result;
}

} // namespace

namespace imageio_internal {

bool DecodesInPlace(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32;
}

Decoded DecodeWithQt(QIODevice* device, const QByteArray& format, int copies)
{
    // Asked before the reader touches the device: a reader keeps its own idea of where the device stands.
    if (IsCutShort(device, format))
        return Refused(Problem(PictureProblemKind::Truncated), true);
    device->seek(0);
    const QuietStandardError quiet;
    QImageReader reader(device, format);
    reader.setAutoDetectImageFormat(false);
    QSize size = reader.size();
    // Qt's BMP reader gives a top-down file's height as negative; without its real size the picture would not be
    // zeroed before the read, and rows the file never reaches would keep what the heap held.
    if (size.width() > 0 && size.height() < 0 && size.height() > std::numeric_limits<int>::min())
        size.setHeight(-size.height());
    // A reader that failed on the header may report any format at all, so it is asked only after a size.
    const QImage::Format readerFormat = size.isValid() ? reader.imageFormat() : QImage::Format_Invalid;
    if (size.isValid()) {
        if (PictureProblem refusal = PictureBudgetRefusal(size, ReaderBytes(size, readerFormat), copies);
            !refusal.isNone())
            return Refused(std::move(refusal), true);
    }
    try {
        return ReadWords(reader, size, readerFormat, QString::fromLatin1(format).toUpper(), copies);
    } catch (const std::bad_alloc&) {
        return Refused(NoMemory(size), true);
    }
}

} // namespace imageio_internal

void ConfigureImageReaders()
{
    QImageReader::setAllocationLimit(ImageAllocationLimitMB);
    static const bool filtered = [] {
        if (qEnvironmentVariableIsSet("VELBRANT_DEBUG_IMAGEIO"))
            return false;
        s_passMessage = qInstallMessageHandler(FilterReaderChatter);
        s_quietReaders = true;
        return true;
    }();
    (void)filtered;
}

QImage ToQImage(const Picture& picture)
{
    if (picture.IsEmpty())
        return {};
    QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const int32_t width = picture.Width();
    for (int32_t y = 0; y < picture.Height(); ++y) {
        const uint32_t* source = picture.ScanLine(y);
        auto* target = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int32_t x = 0; x < width; ++x)
            target[x] = source[x] | ~ColourMask;
    }
    return image;
}

Picture FromQImage(const QImage& image)
{
    if (image.isNull())
        return {};
    Picture picture(image.width(), image.height());
    const int32_t width = picture.Width();
    auto copyRows = [&](const QImage& words, int32_t top) {
        for (int32_t y = 0; y < words.height(); ++y) {
            const auto* source = reinterpret_cast<const uint32_t*>(words.constScanLine(y));
            uint32_t* target = picture.ScanLine(top + y);
            for (int32_t x = 0; x < width; ++x)
                target[x] = source[x] & ColourMask;
        }
    };
    if (DecodesInPlace(image.format())) {
        copyRows(image, 0);
        return picture;
    }
    // Qt converts a large image on worker threads and waits for them for ever when one cannot be started (under a
    // memory limit); a band this small it converts on the calling thread, into a buffer of a few hundred KB.
    const int32_t bandRows = std::max<int32_t>(1, BandPixels / width);
    const QList<QRgb> colours = image.colorTable();
    for (int32_t top = 0; top < picture.Height(); top += bandRows) {
        const int32_t rows = std::min(bandRows, picture.Height() - top);
        QImage band(image.constScanLine(top), width, rows, image.bytesPerLine(), image.format());
        if (!colours.isEmpty())
            band.setColorTable(colours);
        // Qt drops straight alpha and divides premultiplied colours back out: the colours stay, nothing is blended.
        const QImage words = band.convertToFormat(QImage::Format_RGB32);
        if (words.isNull())
            return {};
        copyRows(words, top);
    }
    return picture;
}
