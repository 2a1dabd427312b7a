#include "imageio/load.h"

#include "files/openread.h"
#include "imageio/bmpreader.h"
#include "imageio/budget.h"
#include "imageio/iconpng.h"
#include "imageio/imageio_internal.h"
#include "imageio/pngreader.h"
#include "imageio/truncation.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cstring>
#include <optional>
#include <span>
#include <utility>

#include <sys/stat.h>

using imageio_internal::DecodeBmpFast;
using imageio_internal::Decoded;
using imageio_internal::DecodePng;
using imageio_internal::DecodeWithQt;
using imageio_internal::Extension;
using imageio_internal::FileBytes;
using imageio_internal::IsAcceptedContent;
using imageio_internal::MB;
using imageio_internal::ReaderFormatFor;
using imageio_internal::Refused;

namespace imageio_internal {

FileBytes::FileBytes(QIODevice* device)
{
    if (auto* buffer = qobject_cast<QBuffer*>(device)) {
        m_data = reinterpret_cast<const uint8_t*>(buffer->data().constData());
        m_size = std::size_t(buffer->data().size());
        return;
    }
    // Read, never mapped: a mapped file that another program cuts short kills the process on the first page past its
    // new end. A file that shrinks while it is read gives fewer bytes, which the readers refuse as cut.
    device->seek(0);
    if (device->isSequential()) {
        m_copy = device->readAll();
    } else {
        m_copy.resize(qsizetype(device->size()));
        qint64 done = 0;
        for (qint64 n = 0; done < m_copy.size(); done += n)
            if ((n = device->read(m_copy.data() + done, m_copy.size() - done)) <= 0)
                break;
        m_copy.truncate(qsizetype(done));
    }
    m_data = reinterpret_cast<const uint8_t*>(m_copy.constData());
    m_size = std::size_t(m_copy.size());
}

} // namespace imageio_internal

namespace {

void Refuse(LoadResult& result, const QString& name, PictureProblem problem)
{
    result.problem = std::move(problem);
    result.name = name;
}

// True, with its layout, for a whole BMP file that our own reader takes.
bool OwnBmpLayout(QIODevice* device, BmpLayout* layout)
{
    const QByteArray head = device->peek(64);
    return !device->isSequential() && ReadBmpLayout(reinterpret_cast<const uint8_t*>(head.constData()),
                                                    std::size_t(head.size()), uint64_t(device->size()), layout);
}

// The format of what the device holds, as Qt's readers name it. The files our own readers take are known by their
// first bytes: asking Qt would load every image plugin installed, which costs more than many a small picture's load.
QByteArray ContentFormat(QIODevice* device)
{
    if (device->peek(8) == QByteArray("\x89PNG\r\n\x1A\n", 8))
        return "png";
    if (BmpLayout layout; OwnBmpLayout(device, &layout))
        return "bmp";
    return QImageReader::imageFormat(device);
}

Decoded Decode(QIODevice* device, const QByteArray& format, int copies)
{
    // Qt's PNG reader is never asked: it loads some valid files wrong (16-bit colour keys) and passes damage over.
    if (format == "png") {
        if (std::optional<Decoded> png = DecodePng(device, copies))
            return std::move(*png);
        return Refused(Problem(PictureProblemKind::Truncated), false); // perhaps another format's
    }
    if (format == "bmp")
        if (std::optional<Decoded> fast = DecodeBmpFast(device, copies))
            return std::move(*fast);
    if (format == "ico" || format == "cur" || format == "icns") {
        const FileBytes file(device);
        const std::optional<std::span<const uint8_t>> entry =
            format == "icns" ? IcnsPngElement(file.data(), file.size()) : IconPngEntry(file.data(), file.size());
        if (entry) {
            QBuffer png;
            png.setData(
                QByteArray::fromRawData(reinterpret_cast<const char*>(entry->data()), qsizetype(entry->size())));
            png.open(QIODevice::ReadOnly);
            if (std::optional<Decoded> decoded = DecodePng(&png, copies))
                return std::move(*decoded);
            return Refused(Problem(PictureProblemKind::Truncated), true);
        }
        device->seek(0);
    }
    return DecodeWithQt(device, format, copies);
}

LoadResult LoadFromDevice(QIODevice* device, const QString& name, int copies)
{
    LoadResult result;
    if (!device->isSequential() && device->size() == 0) {
        Refuse(result, name, Problem(PictureProblemKind::EmptyFile));
        return result;
    }

    const QString extension = Extension(name);
    QByteArray format;
    if (extension.isEmpty()) {
        format = ContentFormat(device);
        if (!IsAcceptedContent(format)) {
            Refuse(result, name, Problem(PictureProblemKind::UnknownContent));
            return result;
        }
    } else {
        format = ReaderFormatFor(extension);
        if (format.isEmpty()) {
            Refuse(result, name, Problem(PictureProblemKind::NoReader, extension));
            return result;
        }
    }

    // Whatever the name says, a PNG signature is read by our PNG reader alone.
    if (device->peek(8) == QByteArray("\x89PNG\r\n\x1A\n", 8))
        format = "png";
    Decoded decoded = Decode(device, format, copies);
    if (decoded.picture.IsEmpty() && !decoded.final) {
        // A misnamed file (a PNG saved as .jpg) is common and harmless to read by its content.
        device->seek(0);
        const QByteArray content = ContentFormat(device);
        if (IsAcceptedContent(content) && content != format) {
            decoded = Decode(device, content, copies);
            format = content;
        }
    }
    if (decoded.picture.IsEmpty()) {
        Refuse(result, name, std::move(decoded.problem));
        return result;
    }
    result.picture = std::move(decoded.picture);
    result.format = format;
    result.transparencyDropped = decoded.transparencyDropped;
    result.sixteenBitRounded = decoded.sixteenBitRounded;
    result.ok = true;
    return result;
}

} // namespace

LoadResult LoadPicture(const QString& path, int copies)
{
    return LoadPicture(NativePath{QFile::encodeName(path)}, copies);
}

LoadResult LoadPicture(const NativePath& native, int copies)
{
    const QString path = ShownPath(native);
    struct stat info = {};
    const bool exists = ::stat(native.bytes.constData(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        LoadResult result;
        Refuse(result, path, Problem(PictureProblemKind::Folder));
        return result;
    }
    if (!exists) {
        LoadResult result;
        Refuse(result, path, Problem(PictureProblemKind::Missing));
        return result;
    }
    // A FIFO opens without waiting and is refused as not a regular file.
    OpenedForReading opened = OpenForReading(native.bytes.toStdString());
    if (opened.openFailed) {
        LoadResult result;
        Refuse(result, path,
               Problem(PictureProblemKind::CannotOpen, QString::fromLocal8Bit(std::strerror(opened.error))));
        return result;
    }
    if (!opened.isRegular()) {
        LoadResult result;
        Refuse(result, path, Problem(PictureProblemKind::NotRegular));
        return result;
    }
    if (PictureProblem refusal = FileBudgetRefusal(qint64(opened.status.st_size)); !refusal.isNone()) {
        LoadResult result;
        Refuse(result, path, std::move(refusal));
        return result;
    }
    QFile file;
    if (!file.open(opened.fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        LoadResult result;
        Refuse(result, path, Problem(PictureProblemKind::CannotOpen, file.errorString()));
        return result;
    }
    opened.fd.release(); // the file closes it now
    return LoadFromDevice(&file, path, copies);
}

LoadResult LoadPictureFromDevice(QIODevice* device, const QString& fileNameForFormat, int copies)
{
    return LoadFromDevice(device, fileNameForFormat, copies);
}

LoadResult LoadPictureFromBytes(const QByteArray& bytes, const QString& fileNameForFormat, int copies)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return LoadFromDevice(&buffer, fileNameForFormat, copies);
}

SizeResult ReadPictureSize(const QString& path)
{
    return ReadPictureSize(NativePath{QFile::encodeName(path)});
}

SizeResult ReadPictureSize(const NativePath& native)
{
    const QString path = ShownPath(native);
    SizeResult result;
    OpenedForReading opened = OpenForReading(native.bytes.toStdString());
    QFile file;
    const bool open =
        opened.isRegular() && file.open(opened.fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    if (open)
        opened.fd.release(); // the file closes it now
    // A file too big to load goes to LoadPicture's refusal before its bytes are read here.
    if (open && file.size() > 0 && FileBudgetRefusal(file.size()).isNone()) {
        const QString extension = Extension(path);
        const QByteArray content = ContentFormat(&file);
        const QByteArray format = extension.isEmpty() ? content : ReaderFormatFor(extension);
        QSize size;
        // Only where name and content agree: a misnamed file takes the load's own way to its reader.
        if (IsAcceptedContent(content) && format == content) {
            file.seek(0);
            PngHeader header;
            if (format == "png") {
                // Every chunk is walked as the load walks it, so that a file the load refuses as damaged is refused
                // here too; only the image data is not inflated.
                const FileBytes bytes(&file);
                if (CheckPngChunks(bytes.data(), bytes.size(), &header) == PngReadStatus::Decoded)
                    size = QSize(header.width, header.height);
            } else if (BmpLayout layout; format == "bmp" && OwnBmpLayout(&file, &layout)) {
                // Our reader's own files: their header tells the size without Qt's readers.
                size = QSize(layout.width, layout.height);
            } else if (!IsCutShort(&file, format)) {
                // A file cut short is left to the load, which refuses it as it refuses it for every other command;
                // the check reads no pixels.
                QImageReader reader(&file, format);
                reader.setAutoDetectImageFormat(false);
                size = reader.size();
            }
        }
        // Far enough below the budget that no reader's own form of the picture could exceed it.
        const qint64 limit = qint64(QImageReader::allocationLimit()) * MB;
        if (size.isValid() && !size.isEmpty() && (limit <= 0 || qint64(size.width()) * size.height() * 8 <= limit)) {
            result.ok = true;
            result.width = size.width();
            result.height = size.height();
            return result;
        }
    }
    LoadResult loaded = LoadPicture(native);
    result.ok = loaded.ok;
    result.width = loaded.picture.Width();
    result.height = loaded.picture.Height();
    result.problem = std::move(loaded.problem);
    result.name = std::move(loaded.name);
    return result;
}
