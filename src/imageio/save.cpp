#include "imageio/save.h"

#include "imageio/bmpwriter.h"
#include "imageio/imageio_internal.h"
#include "imageio/pngwriter.h"
#include "imageio/qtdecode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <QStorageInfo>
#include <QStringList>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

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
