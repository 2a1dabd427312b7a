#include "imageio/imageio.h"

#include "imageio/blockpipeline.h"
#include "imageio/bmpreader.h"
#include "imageio/bmpwriter.h"
#include "imageio/pngreader.h"
#include "imageio/pngwriter.h"
#include "imageio/truncation.h"
#include "imaging/pagewarmer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPixelFormat>
#include <QSaveFile>
#include <QStorageInfo>
#include <QStringList>
#include <QTemporaryFile>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t ColourMask = 0x00FFFFFFu;
constexpr qint64 MB = 1024 * 1024;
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

// Qt's format key for each extension we accept; the rest are refused even when Qt could read them.
const QList<std::pair<const char*, const char*>>& ExtensionTable()
{
    static const QList<std::pair<const char*, const char*>> table = {
        {"bmp", "bmp"}, {"png", "png"},  {"jpeg", "jpeg"}, {"jpg", "jpeg"},  {"jpe", "jpeg"}, {"jfif", "jpeg"},
        {"gif", "gif"}, {"tif", "tiff"}, {"tiff", "tiff"}, {"pbm", "pbm"},   {"pgm", "pgm"},  {"ppm", "ppm"},
        {"xpm", "xpm"}, {"ico", "ico"},  {"cur", "cur"},   {"icns", "icns"},
    };
    return table;
}

QByteArray ReaderFormatFor(const QString& extension)
{
    for (const auto& [ext, format] : ExtensionTable())
        if (extension == QLatin1String(ext))
            return format;
    // Whatever else the installed plugins read (WebP, TGA, ...) opens too; saving stays PNG or BMP.
    const QByteArray key = extension.toLatin1();
    if (!key.isEmpty() && QImageReader::supportedImageFormats().contains(key))
        return key;
    return {};
}

bool IsAcceptedContent(const QByteArray& format)
{
    return !format.isEmpty() && !ReaderFormatFor(QString::fromLatin1(format)).isEmpty();
}

QString Extension(const QString& name)
{
    return FileExtension(name).mid(1).toLower();
}

QString LoadError(const QString& name, const QString& reason)
{
    return QStringLiteral("Cannot load picture \"%1\": %2.").arg(name, reason);
}

QString SaveError(const QString& name, const QString& reason)
{
    return QStringLiteral("Cannot save picture \"%1\": %2.").arg(name, reason);
}

bool DecodesInPlace(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32;
}

// What the reader's own image of this size and format takes beside the working picture.
qint64 ReaderBytes(QSize size, QImage::Format format)
{
    if (DecodesInPlace(format))
        return 0;
    const bool known = format > QImage::Format_Invalid && format < QImage::NImageFormats;
    const qint64 bits = known ? QImage::toPixelFormat(format).bitsPerPixel() : 32;
    return (qint64(size.width()) * bits + 31) / 32 * 4 * qint64(size.height());
}

QString NoMemory(QSize size)
{
    return QStringLiteral("there is not enough memory for %1 x %2 pixels").arg(size.width()).arg(size.height());
}

struct Decoded
{
    Picture picture;
    QString reason;     // set when picture is empty
    bool final = false; // no other reader should be tried
    bool transparencyDropped = false;
    bool sixteenBitRounded = false;
};

Decoded Refused(QString reason, bool final)
{
    Decoded result;
    result.reason = std::move(reason);
    result.final = final;
    return result;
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
    if (image.isNull())
        return Refused(QStringLiteral("the %1 reader says \"%2\"").arg(readerName, reader.errorString()), false);

    // A reader that could not tell its real size in advance (an icon's entry says 256 x 256 whatever its picture
    // holds) is held to the budget now, before the working picture.
    if (QString refusal = PictureBudgetRefusal(image.size(), image.sizeInBytes(), copies); !refusal.isEmpty())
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
        result.reason = QStringLiteral("the picture could not be converted to 8-bit RGB");
    return result;
}

Decoded DecodeWithQt(QIODevice* device, const QByteArray& format, int copies)
{
    // Asked before the reader touches the device: a reader keeps its own idea of where the device stands.
    if (IsCutShort(device, format))
        return Refused(QStringLiteral("the file is truncated or damaged"), true);
    device->seek(0);
    const QuietStandardError quiet;
    QImageReader reader(device, format);
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    // A reader that failed on the header may report any format at all, so it is asked only after a size.
    const QImage::Format readerFormat = size.isValid() ? reader.imageFormat() : QImage::Format_Invalid;
    if (size.isValid()) {
        if (QString refusal = PictureBudgetRefusal(size, ReaderBytes(size, readerFormat), copies); !refusal.isEmpty())
            return Refused(std::move(refusal), true);
    }
    try {
        return ReadWords(reader, size, readerFormat, QString::fromLatin1(format).toUpper(), copies);
    } catch (const std::bad_alloc&) {
        return Refused(NoMemory(size), true);
    }
}

// A whole file's bytes for our own readers: the file mapped, a buffer's own data, or else read.
class FileBytes
{
public:
    explicit FileBytes(QIODevice* device) : m_file(qobject_cast<QFile*>(device))
    {
        m_mapped = m_file != nullptr ? m_file->map(0, m_file->size()) : nullptr;
        if (auto* buffer = qobject_cast<QBuffer*>(device)) {
            m_data = reinterpret_cast<const uint8_t*>(buffer->data().constData());
            m_size = std::size_t(buffer->data().size());
        } else if (m_mapped != nullptr) {
            m_data = m_mapped;
            m_size = std::size_t(m_file->size());
        } else {
            device->seek(0);
            m_copy = device->readAll();
            m_data = reinterpret_cast<const uint8_t*>(m_copy.constData());
            m_size = std::size_t(m_copy.size());
        }
    }
    ~FileBytes()
    {
        if (m_mapped != nullptr)
            m_file->unmap(m_mapped);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    const uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    QFile* m_file = nullptr;
    uchar* m_mapped = nullptr;
    QByteArray m_copy;
    const uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

// Uncompressed 24-bit BMP files are read by our own reader, straight into the working words; nullopt leaves the file
// to Qt's reader, a cut one included. A file is read a few rows at a time, so that the load holds the picture and not
// the file as well.
std::optional<Decoded> DecodeBmpFast(QIODevice* device, int copies)
{
    auto* file = qobject_cast<QFile*>(device);
    if (file == nullptr) {
        const FileBytes bytes(device);
        BmpLayout layout;
        if (!ReadBmpLayout(bytes.data(), bytes.size(), bytes.size(), &layout))
            return std::nullopt;
        if (QString refusal = PictureBudgetRefusal(QSize(layout.width, layout.height), 0, copies); !refusal.isEmpty())
            return Refused(std::move(refusal), true);
        BmpReadResult read = ReadBmp(bytes.data(), bytes.size());
        if (read.status == BmpReadStatus::OutOfMemory)
            return Refused(NoMemory(QSize(layout.width, layout.height)), true);
        if (read.status != BmpReadStatus::Decoded)
            return std::nullopt;
        return Decoded{std::move(read.picture), {}, false};
    }
    file->seek(0);
    const QByteArray head = file->read(64);
    BmpLayout layout;
    if (!ReadBmpLayout(reinterpret_cast<const uint8_t*>(head.constData()), std::size_t(head.size()),
                       uint64_t(file->size()), &layout))
        return std::nullopt;
    const QSize size(layout.width, layout.height);
    if (QString refusal = PictureBudgetRefusal(size, 0, copies); !refusal.isEmpty())
        return Refused(std::move(refusal), true);
    try {
        Picture picture = Picture::ForDecoding(layout.width, layout.height); // every row is written below
        // A block the size of a core's own cache: the rows are converted while the bytes read are still in it.
        const int32_t rowsAtOnce = int32_t(std::max<std::size_t>(1, (std::size_t(1) << 20) / layout.stride));
        const int32_t blocks = (layout.height + rowsAtOnce - 1) / rowsAtOnce;
        const std::size_t blockBytes = std::size_t(std::min(rowsAtOnce, layout.height)) * layout.stride;
        if (!file->seek(qint64(layout.offset)))
            return std::nullopt;
        const auto rowsIn = [&](int32_t k) { return std::min(rowsAtOnce, layout.height - k * rowsAtOnce); };
        // A file that shrank since its size was read goes to Qt's reader, which refuses what is cut.
        const auto read = [&](int32_t k, uint8_t* block) {
            const qint64 want = qint64(rowsIn(k)) * qint64(layout.stride);
            return file->read(reinterpret_cast<char*>(block), want) == want;
        };
        const auto convert = [&](int32_t k, const uint8_t* block) {
            ConvertBmpRows(layout, k * rowsAtOnce, rowsIn(k), block, picture);
            return true;
        };
        // Declared after the picture, so that it has stopped before a refusal frees the picture.
        PageWarmer warmer;
        picture.WarmPages(warmer, !layout.bottomUp); // the first rows read are the picture's last in a bottom-up file
        // A large file is read on a second thread a block ahead of the conversion.
        bool whole = true;
        if (blocks > 1 && uint64_t(layout.height) * layout.stride >= kPipelineFrom) {
            whole = RunPipelined(blocks, blockBytes, read, convert);
        } else {
            const std::unique_ptr<uint8_t[]> block = std::make_unique_for_overwrite<uint8_t[]>(blockBytes);
            for (int32_t k = 0; k < blocks && whole; ++k)
                whole = read(k, block.get()) && convert(k, block.get());
        }
        warmer.Stop();
        if (!whole)
            return std::nullopt;
        return Decoded{std::move(picture), {}, false};
    } catch (const std::bad_alloc&) {
        return Refused(NoMemory(size), true);
    }
}

// Most PNG files are read by our own reader, straight from the file's bytes into the working words; nullopt leaves the
// file to Qt's reader.
std::optional<Decoded> DecodePngFast(QIODevice* device, int copies)
{
    const FileBytes file(device);
    const uint8_t* bytes = file.data();
    const std::size_t size = file.size();
    // The command's copies are counted before the reader's own buffers are.
    if (PngHeader header; ReadPngHeader(bytes, size, &header)) {
        QString refusal = PictureBudgetRefusal(QSize(header.width, header.height), 0, copies);
        if (!refusal.isEmpty())
            return Refused(std::move(refusal), true);
    }
    const qint64 limit = qint64(QImageReader::allocationLimit()) * MB;
    PngReadResult read = ReadPng(bytes, size, limit > 0 ? uint64_t(limit) : UINT64_MAX);
    const QSize pixels(read.header.width, read.header.height);
    switch (read.status) {
    case PngReadStatus::Decoded: {
        Decoded decoded{std::move(read.picture), {}, false};
        // Grey with alpha and RGBA: the alpha channel is what the working form leaves out.
        decoded.transparencyDropped = read.header.colourType == 4 || read.header.colourType == 6;
        return decoded;
    }
    case PngReadStatus::Damaged:
        // Qt's reader names what it finds wrong; what only our stricter checks catch is refused all the same.
        if (Decoded qt = DecodeWithQt(device, "png", copies); qt.picture.IsEmpty())
            return qt;
        return Refused(QStringLiteral("the file is truncated or damaged"), true);
    case PngReadStatus::TooBig:
        return Refused(PictureBudgetRefusal(pixels, 0, copies), true);
    case PngReadStatus::OutOfMemory:
        return Refused(NoMemory(pixels), true);
    case PngReadStatus::NotHandled:
        break;
    }
    return std::nullopt;
}

Decoded Decode(QIODevice* device, const QByteArray& format, int copies)
{
    if (format == "png")
        if (std::optional<Decoded> fast = DecodePngFast(device, copies))
            return std::move(*fast);
    if (format == "bmp")
        if (std::optional<Decoded> fast = DecodeBmpFast(device, copies))
            return std::move(*fast);
    return DecodeWithQt(device, format, copies);
}

LoadResult LoadFromDevice(QIODevice* device, const QString& name, int copies)
{
    LoadResult result;
    if (!device->isSequential() && device->size() == 0) {
        result.error = LoadError(name, QStringLiteral("the file is empty"));
        return result;
    }

    const QString extension = Extension(name);
    QByteArray format;
    if (extension.isEmpty()) {
        format = QImageReader::imageFormat(device);
        if (!IsAcceptedContent(format)) {
            result.error = LoadError(name, QStringLiteral("the name has no extension and the content is not "
                                                          "a known picture format"));
            return result;
        }
    } else {
        format = ReaderFormatFor(extension);
        if (format.isEmpty()) {
            result.error = LoadError(name, QStringLiteral("no reader for the extension \".%1\"").arg(extension));
            return result;
        }
    }

    Decoded decoded = Decode(device, format, copies);
    if (decoded.picture.IsEmpty() && !decoded.final) {
        // A misnamed file (a PNG saved as .jpg) is common and harmless to read by its content.
        device->seek(0);
        const QByteArray content = QImageReader::imageFormat(device);
        if (IsAcceptedContent(content) && content != format) {
            decoded = Decode(device, content, copies);
            format = content;
        }
    }
    if (decoded.picture.IsEmpty()) {
        result.error = LoadError(name, decoded.reason);
        return result;
    }
    result.picture = std::move(decoded.picture);
    result.format = format;
    result.transparencyDropped = decoded.transparencyDropped;
    result.sixteenBitRounded = decoded.sixteenBitRounded;
    result.ok = true;
    return result;
}

QString WriteImage(const QImage& image, QIODevice* device, const QByteArray& format, int quality = -1)
{
    const QString what = QString::fromLatin1(format).toUpper();
    if (image.isNull())
        return QStringLiteral("there is no picture to save");
    if (device == nullptr || !device->isWritable())
        return QStringLiteral("the %1 writer has no open device to write to").arg(what);
    QImageWriter writer(device, format);
    writer.setQuality(quality);
    const bool written = writer.write(image);
    QString deviceError;
    if (auto* file = qobject_cast<QFileDevice*>(device); file != nullptr && file->error() != QFileDevice::NoError)
        deviceError = file->errorString();
    if (written && deviceError.isEmpty())
        return {};
    QStringList causes;
    if (!written)
        causes << writer.errorString();
    if (!deviceError.isEmpty() && !causes.contains(deviceError))
        causes << deviceError;
    // Qt's writers lose the system's reason on a full disk and say "Unknown error"; the disk itself can tell.
    if (auto* file = qobject_cast<QFileDevice*>(device); file != nullptr && !file->fileName().isEmpty()) {
        const QStorageInfo storage(QFileInfo(file->fileName()).absolutePath());
        if (storage.isValid() && storage.bytesAvailable() < image.sizeInBytes())
            causes = QStringList{QStringLiteral("No space left on device")};
    }
    return QStringLiteral("writing %1 failed (%2)").arg(what, causes.join(QStringLiteral("; ")));
}

// The name is taken only if free: renameat2 where the file system offers it, a hard link elsewhere.
bool TakeFreeName(const QString& from, const QString& to, int& error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        error = errno;
        return false;
    }
    if (::link(source.constData(), target.constData()) == 0)
        return true;
    error = errno;
    return false;
}

// Asks the disk to start on what the file holds, so that the sync before the name is taken waits for less. Only a
// hint; the sync still reports every failure.
void StartWriteback(QFileDevice& file)
{
    if (file.flush())
        (void)::sync_file_range(file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE); // 0, 0: the whole file
}

// The complete file, still without its name, given to check through its own read-only device from its start.
QString CheckWritten(const QFileDevice& file, const SaveCheck& check)
{
    if (!check)
        return {};
    const int fd = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
        const QString reason = QStringLiteral("the written file cannot be read back (%1)")
                                   .arg(QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return reason;
    }
    QFile written;
    if (!written.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QStringLiteral("the written file cannot be read back (%1)").arg(written.errorString());
    }
    return check(&written);
}

// A temporary file beside path that takes the name when it is complete: only a free name with Keep, and with Replace
// whatever holds the name, itself (a save file would follow a symbolic link).
SaveResult ThroughTemporary(const QString& path, const QDir& folder, const std::function<QString(QIODevice*)>& write,
                            const SaveCheck& check, ExistingFile existing)
{
    SaveResult result;
    QTemporaryFile file(folder.filePath(QStringLiteral(".%1.XXXXXX").arg(QFileInfo(path).fileName())));
    if (!file.open()) {
        result.error = SaveError(path, file.errorString());
        return result;
    }
    const QString reason = write(&file);
    if (!reason.isEmpty()) {
        result.error = SaveError(path, reason);
        return result;
    }
    // As a new file from a save file: the permissions the umask leaves, on the disk before it has its name.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (!file.flush() || ::fchmod(file.handle(), 0666 & ~mask) != 0) {
        result.error =
            SaveError(path, file.error() != QFileDevice::NoError ? file.errorString()
                                                                 : QString::fromLocal8Bit(std::strerror(errno)));
        return result;
    }
    StartWriteback(file); // the check then reads the file while the disk writes it
    if (const QString problem = CheckWritten(file, check); !problem.isEmpty()) {
        result.error = SaveError(path, problem);
        return result;
    }
    if (::fsync(file.handle()) != 0) {
        result.error = SaveError(path, QString::fromLocal8Bit(std::strerror(errno)));
        return result;
    }
    if (existing == ExistingFile::Replace) {
        if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
            result.error = SaveError(path, QString::fromLocal8Bit(std::strerror(errno)));
            return result;
        }
        file.setAutoRemove(false);
        result.ok = true;
        return result;
    }
    int error = 0;
    if (!TakeFreeName(file.fileName(), path, error)) {
        result.exists = error == EEXIST;
        result.error = SaveError(path, result.exists ? QStringLiteral("the file exists")
                                                     : QString::fromLocal8Bit(std::strerror(error)));
        return result;
    }
    // After a rename the temporary name is gone; after a link the temporary file goes with the object.
    if (!QFileInfo::exists(file.fileName()))
        file.setAutoRemove(false);
    result.ok = true;
    return result;
}

SaveResult SaveThrough(const QString& path, const std::function<QString(QIODevice*)>& write,
                       ExistingFile existing = ExistingFile::Replace, const SaveCheck& check = {})
{
    SaveResult result;
    const QDir folder = QFileInfo(path).absoluteDir();
    if (!folder.exists()) {
        result.error = SaveError(path, QStringLiteral("the folder \"%1\" does not exist").arg(folder.path()));
        return result;
    }
    // A link to nothing would have the file made wherever it points; the name itself is what is to be replaced.
    const QFileInfo info(path);
    if (existing == ExistingFile::Keep || (info.isSymLink() && !info.exists()))
        return ThroughTemporary(path, folder, write, check, existing);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = SaveError(path, file.errorString());
        return result;
    }
    QString reason = write(&file);
    if (reason.isEmpty() && !file.flush())
        reason = file.errorString();
    if (reason.isEmpty()) {
        StartWriteback(file); // the check then reads the file while the disk writes it
        reason = CheckWritten(file, check);
    }
    if (!reason.isEmpty()) {
        file.cancelWriting(); // the destructor then discards the temporary file
        result.error = SaveError(path, reason);
        return result;
    }
    if (!file.commit()) {
        result.error = SaveError(path, file.errorString());
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace

QString PictureFileFilter()
{
    const QList<QByteArray> installed = QImageReader::supportedImageFormats();
    QStringList extensions;
    for (const auto& [ext, format] : ExtensionTable()) {
        if (installed.contains(QByteArray(format)))
            extensions << QString::fromLatin1(ext);
    }
    for (const QByteArray& format : installed) {
        const QString ext = QString::fromLatin1(format).toLower();
        if (!extensions.contains(ext) && !ReaderFormatFor(ext).isEmpty())
            extensions << ext;
    }
    extensions.sort();
    // Some desktops' dialogs match case-sensitively, and cameras write "IMG_0001.JPG".
    QStringList patterns;
    for (const QString& ext : extensions)
        patterns << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
    return QStringLiteral("Pictures (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
}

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

QString PictureBudgetRefusal(QSize size, qint64 readerBytes, int copies)
{
    const qint64 limit = qint64(QImageReader::allocationLimit()) * MB;
    const qint64 working = qint64(size.width()) * qint64(size.height()) * 4;
    // The reader's image is gone before the command's copies are made.
    const qint64 need = std::max(readerBytes + working, working * (1 + std::max(copies, 0)));
    if (limit <= 0 || need <= limit)
        return {};
    return QStringLiteral("it is too big: %1 x %2 pixels need %3 MB, more than the %4 MB a picture may take")
        .arg(size.width())
        .arg(size.height())
        .arg((need + MB - 1) / MB)
        .arg(QImageReader::allocationLimit());
}

LoadResult LoadPicture(const QString& path, int copies)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        LoadResult result;
        result.error = LoadError(path, QStringLiteral("it is a folder"));
        return result;
    }
    if (!info.exists()) {
        LoadResult result;
        result.error = LoadError(path, QStringLiteral("the file does not exist"));
        return result;
    }
    // Without O_NONBLOCK a FIFO would hold the open until some program writes to it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        LoadResult result;
        result.error = LoadError(
            path, QStringLiteral("the file cannot be opened (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return result;
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        LoadResult result;
        result.error = LoadError(path, QStringLiteral("it is not a regular file"));
        return result;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        LoadResult result;
        result.error = LoadError(path, QStringLiteral("the file cannot be opened (%1)").arg(file.errorString()));
        return result;
    }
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
    SizeResult result;
    QFile file(path);
    if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) && file.size() > 0) {
        const QString extension = Extension(path);
        const QByteArray content = QImageReader::imageFormat(&file);
        const QByteArray format = extension.isEmpty() ? content : ReaderFormatFor(extension);
        QSize size;
        // Only where name and content agree: a misnamed file takes the load's own way to its reader.
        if (IsAcceptedContent(content) && format == content) {
            file.seek(0);
            PngHeader header;
            if (format == "png") {
                const QByteArray head = file.read(64);
                if (ReadPngHeader(reinterpret_cast<const uint8_t*>(head.constData()), std::size_t(head.size()),
                                  &header))
                    size = QSize(header.width, header.height);
            } else {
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
    LoadResult loaded = LoadPicture(path);
    result.ok = loaded.ok;
    result.width = loaded.picture.Width();
    result.height = loaded.picture.Height();
    result.error = loaded.error;
    return result;
}

SaveResult WritePicture(const Picture& picture, QIODevice* device, ImageFormat format)
{
    SaveResult result;
    // Our own PNG writer: Qt's takes several seconds for a photo and gives a file no smaller.
    if (format == ImageFormat::Png) {
        result.ok = WritePng(picture, device, &result.error);
        return result;
    }
    // And our own BMP writer: Qt's makes a write call per row.
    result.ok = WriteBmp(picture, device, &result.error);
    return result;
}

SaveResult SavePicture(const Picture& picture, const QString& path, ImageFormat format, ExistingFile existing,
                       const SaveCheck& check)
{
    if (picture.IsEmpty()) // refused before a save file would replace anything
        return SaveResult{false, SaveError(path, QStringLiteral("there is no picture to save"))};
    return SaveThrough(
        path, [&](QIODevice* device) { return WritePicture(picture, device, format).error; }, existing, check);
}

SaveResult SavePictureByExtension(const Picture& picture, const QString& path)
{
    if (const std::optional<ImageFormat> format = SaveFormatFor(path))
        return SavePicture(picture, path, *format);
    const QString extension = Extension(path);

    QByteArray format = extension.toLatin1();
    if (format == "jpe" || format == "jfif")
        format = "jpeg";
    if (extension.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) {
        const QString reason = extension.isEmpty()
                                   ? QStringLiteral("the name has no extension to choose a writer by")
                                   : QStringLiteral("no writer for the extension \".%1\"").arg(extension);
        return SaveResult{false, SaveError(path, reason)};
    }
    if (picture.IsEmpty())
        return SaveResult{false, SaveError(path, QStringLiteral("there is no picture to save"))};
    // Other writers may take RGB32's top byte for alpha, so they get a proper display copy.
    const QImage image = ToQImage(picture);
    return SaveThrough(path, [&](QIODevice* device) { return WriteImage(image, device, format); });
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

QString FileExtension(const QString& name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? name.mid(dot) : QString();
}

std::optional<ImageFormat> SaveFormatFor(const QString& name)
{
    const QString extension = FileExtension(name).toLower();
    if (extension == QLatin1String(".png"))
        return ImageFormat::Png;
    if (extension == QLatin1String(".bmp"))
        return ImageFormat::Bmp;
    return std::nullopt;
}

QString PngNameFor(const QString& name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? name.left(dot) : name) + QStringLiteral(".png");
}
