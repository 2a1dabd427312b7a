#pragma once

// What the files of this module share and nothing outside it includes (scripts/check-includes holds to that).

#include "imageio/imageio.h"
#include "imageio/problem.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

class QIODevice;
struct PngHeader;

namespace imageio_internal {

inline constexpr uint32_t ColourMask = 0x00FFFFFFu;
inline constexpr qint64 MB = 1024 * 1024;

// Qt's format key for each extension we accept; the rest are refused even when Qt could read them.
const QList<std::pair<const char*, const char*>>& ExtensionTable();
// The reader for a lower-case extension without its dot; empty when there is none or it is not accepted.
QByteArray ReaderFormatFor(const QString& extension);
bool IsAcceptedContent(const QByteArray& format);
// The extension of name, lower case, without its dot.
QString Extension(const QString& name);

bool DecodesInPlace(QImage::Format format);
// What the reader's own image of this size and format takes beside the working picture.
qint64 ReaderBytes(QSize size, QImage::Format format);
PictureProblem NoMemory(QSize size);

struct Decoded
{
    Picture picture;
    PictureProblem problem; // set when picture is empty
    bool final = false;     // no other reader should be tried
    bool transparencyDropped = false;
    bool sixteenBitRounded = false;
};

inline Decoded Refused(PictureProblem problem, bool final)
{
    Decoded result;
    result.problem = std::move(problem);
    result.final = final;
    return result;
}

Decoded DecodeWithQt(QIODevice* device, const QByteArray& format, int copies);

// Uncompressed 24-bit BMP files are read by our own reader, straight into the working words; nullopt leaves the file
// to Qt's reader, a cut one included. A file is read a few rows at a time, so that the load holds the picture and not
// the file as well.
std::optional<Decoded> DecodeBmpFast(QIODevice* device, int copies);

// Every file with a PNG signature is read by our own reader, straight from the file's bytes into the working words,
// and what it refuses is refused; nullopt for any other content.
std::optional<Decoded> DecodePng(QIODevice* device, int copies);

// Whether DecodePng would take a file of that header and image data within the budget; ownCopy: the file is read
// from a device other than a QBuffer, into bytes of the reader's own.
bool PngWithinBudget(const PngHeader& header, std::size_t idatChunks, uint64_t idatBytes, bool ownCopy, int copies);

// A whole file's bytes for our own readers: a buffer's own data, or else read.
class FileBytes
{
public:
    explicit FileBytes(QIODevice* device);
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    const uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    // The bytes when they are this object's own copy, which a reader may then overwrite; nullptr otherwise.
    uint8_t* writable() { return m_copy.isEmpty() ? nullptr : reinterpret_cast<uint8_t*>(m_copy.data()); }

private:
    QByteArray m_copy;
    const uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace imageio_internal
