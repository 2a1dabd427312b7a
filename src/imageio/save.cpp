#include "imageio/save.h"

#include "imageio/bmpwriter.h"
#include "imageio/imageio_internal.h"
#include "imageio/pngwriter.h"
#include "imageio/qtdecode.h"
#include "imageio/readback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <QStorageInfo>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using imageio_internal::Extension;

namespace {

QString SaveError(const QString& name, const QString& reason)
{
    return QStringLiteral("Cannot save picture \"%1\": %2.").arg(name, reason);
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
bool TakeFreeName(const QByteArray& source, const QByteArray& target, int& error)
{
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

// The folder part of a name, "." for a name without one.
QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArrayLiteral(".") : slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A temporary file's name, removed when it goes unless it has been given up.
class TemporaryName
{
public:
    explicit TemporaryName(QByteArray name) : m_name(std::move(name)) {}
    ~TemporaryName()
    {
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
    }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    const QByteArray& name() const { return m_name; }
    void release() { m_name.clear(); }

private:
    QByteArray m_name;
};

// A temporary file beside path that takes the name when it is complete: only a free name with Keep, and with Replace
// whatever holds the name, itself (a save file would follow a symbolic link). The names are bytes throughout, so a
// name that is not UTF-8 is the very name the file gets. mode: the permissions the file gets.
SaveResult ThroughTemporary(const NativePath& native, const std::function<QString(QIODevice*)>& write,
                            const SaveCheck& check, ExistingFile existing, mode_t mode)
{
    const QString path = ShownPath(native);
    SaveResult result;
    QByteArray pattern = FolderOf(native.bytes) + "/." + native.bytes.mid(native.bytes.lastIndexOf('/') + 1) +
                         QByteArrayLiteral(".XXXXXX");
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        result.error = SaveError(path, SystemReason(errno));
        return result;
    }
    TemporaryName temporary(pattern);
    QFile file;
    if (!file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        result.error = SaveError(path, file.errorString());
        return result;
    }
    const QString reason = write(&file);
    if (!reason.isEmpty()) {
        result.error = SaveError(path, reason);
        return result;
    }
    // On the disk before it has its name.
    if (!file.flush() || ::fchmod(file.handle(), mode) != 0) {
        result.error = SaveError(path, file.error() != QFileDevice::NoError ? file.errorString() : SystemReason(errno));
        return result;
    }
    StartWriteback(file); // the check then reads the file while the disk writes it
    if (const QString problem = CheckWritten(file, check); !problem.isEmpty()) {
        result.error = SaveError(path, problem);
        return result;
    }
    if (::fsync(file.handle()) != 0) {
        result.error = SaveError(path, SystemReason(errno));
        return result;
    }
    if (existing == ExistingFile::Replace) {
        if (::rename(temporary.name().constData(), native.bytes.constData()) != 0) {
            result.error = SaveError(path, SystemReason(errno));
            return result;
        }
        temporary.release();
        result.ok = true;
        return result;
    }
    int error = 0;
    if (!TakeFreeName(temporary.name(), native.bytes, error)) {
        result.exists = error == EEXIST;
        result.error = SaveError(path, result.exists ? QStringLiteral("the file exists") : SystemReason(error));
        return result;
    }
    // After a rename the temporary name is gone; after a link the temporary file goes with the object.
    struct stat left = {};
    if (::lstat(temporary.name().constData(), &left) != 0)
        temporary.release();
    result.ok = true;
    return result;
}

// As a new file from a save file: the permissions the umask leaves.
mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

SaveResult SaveThrough(const NativePath& native, const std::function<QString(QIODevice*)>& write,
                       ExistingFile existing = ExistingFile::Replace, const SaveCheck& check = {})
{
    const QString path = ShownPath(native);
    SaveResult result;
    struct stat folder = {};
    if (::stat(FolderOf(native.bytes).constData(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        result.error = SaveError(
            path, QStringLiteral("the folder \"%1\" does not exist").arg(QFileInfo(path).absoluteDir().path()));
        return result;
    }
    // A link to nothing would have the file made wherever it points; the name itself is what is to be replaced.
    struct stat link = {};
    struct stat target = {};
    const bool isLink = ::lstat(native.bytes.constData(), &link) == 0 && S_ISLNK(link.st_mode);
    const bool exists = ::stat(native.bytes.constData(), &target) == 0;
    // A device or a FIFO (or a link to one) is no picture of the user's to replace: a save would put a file in its
    // place.
    if (exists && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) {
        result.error = SaveError(path, QStringLiteral("it is not a regular file"));
        return result;
    }
    if (existing == ExistingFile::Keep || (isLink && !exists))
        return ThroughTemporary(native, write, check, existing, NewFileMode());
    if (QFile::encodeName(path) != native.bytes) {
        // A save file cannot hold a name that is not UTF-8; replaced as it would replace it: through a link, the
        // file it leads to, and an existing file's permissions kept.
        NativePath final = native;
        if (isLink) {
            char* resolved = ::realpath(native.bytes.constData(), nullptr);
            if (resolved == nullptr) {
                result.error = SaveError(path, SystemReason(errno));
                return result;
            }
            final.bytes = QByteArray(resolved);
            std::free(resolved);
        }
        if (exists && S_ISDIR(target.st_mode)) {
            result.error = SaveError(path, QStringLiteral("Filename refers to a directory"));
            return result;
        }
        return ThroughTemporary(final, write, check, existing, exists ? target.st_mode & 07777 : NewFileMode());
    }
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

SaveResult SaveThrough(const QString& path, const std::function<QString(QIODevice*)>& write,
                       ExistingFile existing = ExistingFile::Replace, const SaveCheck& check = {})
{
    return SaveThrough(NativePath{QFile::encodeName(path)}, write, existing, check);
}

} // namespace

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
    return SavePicture(picture, NativePath{QFile::encodeName(path)}, format, existing, check);
}

SaveResult SavePicture(const Picture& picture, const NativePath& path, ImageFormat format, ExistingFile existing,
                       const SaveCheck& check)
{
    if (picture.IsEmpty()) // refused before a save file would replace anything
        return SaveResult{false, SaveError(ShownPath(path), QStringLiteral("there is no picture to save")), false, {}};
    // What the disk gives back, not what the writer was handed: a full disk, a device that corrupts or a writer fault
    // shows here, and such a file never takes the name.
    QString readBack;
    PngLayout layout;
    const SaveCheck whole = [&](QIODevice* written) {
        readBack = PictureReadBackProblem(written, picture, format, ShownPath(path),
                                          format == ImageFormat::Png ? &layout : nullptr);
        if (!readBack.isEmpty())
            return QStringLiteral("the written file does not give the picture back: ") + readBack;
        if (!check)
            return QString();
        written->seek(0); // the caller's check sees the file from its start too
        return check(written);
    };
    const auto write = [&](QIODevice* device) {
        if (format != ImageFormat::Png)
            return WritePicture(picture, device, format).error;
        QString error;
        return WritePng(picture, device, &error, 0, &layout) ? QString() : error;
    };
    SaveResult result = SaveThrough(path, write, existing, whole);
    if (!result.ok)
        result.readBack = readBack;
    return result;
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
        return SaveResult{false, SaveError(path, reason), false, {}};
    }
    if (picture.IsEmpty())
        return SaveResult{false, SaveError(path, QStringLiteral("there is no picture to save")), false, {}};
    // Other writers may take RGB32's top byte for alpha, so they get a proper display copy.
    const QImage image = ToQImage(picture);
    return SaveThrough(path, [&](QIODevice* device) { return WriteImage(image, device, format); });
}
