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

using Writer = std::function<PictureProblem(QIODevice*)>;

SaveResult Refused(const QString& name, PictureProblem problem)
{
    SaveResult result;
    result.problem = std::move(problem);
    result.name = name;
    return result;
}

PictureProblem System(const QString& reason)
{
    return Problem(PictureProblemKind::System, reason);
}

PictureProblem WriteImage(const QImage& image, QIODevice* device, const QByteArray& format, int quality = -1)
{
    const QString what = QString::fromLatin1(format).toUpper();
    if (image.isNull())
        return Problem(PictureProblemKind::NoPicture);
    if (device == nullptr || !device->isWritable()) {
        PictureProblem problem = Problem(PictureProblemKind::NoDevice);
        problem.format = what;
        return problem;
    }
    QImageWriter writer(device, format);
    writer.setQuality(quality);
    const bool written = writer.write(image);
    QString deviceError;
    if (auto* file = qobject_cast<QFileDevice*>(device); file != nullptr && file->error() != QFileDevice::NoError)
        deviceError = file->errorString();
    if (written && deviceError.isEmpty())
        return {};
    PictureProblem problem = Problem(PictureProblemKind::WritingFailed);
    problem.format = what;
    if (!written)
        problem.causes << System(writer.errorString());
    if (!deviceError.isEmpty() && (written || writer.errorString() != deviceError))
        problem.causes << System(deviceError);
    // Qt's writers lose the system's reason on a full disk and say "Unknown error"; the disk itself can tell.
    if (auto* file = qobject_cast<QFileDevice*>(device); file != nullptr && !file->fileName().isEmpty()) {
        const QStorageInfo storage(QFileInfo(file->fileName()).absolutePath());
        if (storage.isValid() && storage.bytesAvailable() < image.sizeInBytes())
            problem.causes = {Problem(PictureProblemKind::NoSpace)};
    }
    return problem;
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

// How the whole file is checked before it takes its name; no problem when it passes.
using WrittenCheck = std::function<PictureProblem(QIODevice* written)>;

// The complete file, still without its name, given to check through its own read-only device from its start.
PictureProblem CheckWritten(const QFileDevice& file, const WrittenCheck& check)
{
    if (!check)
        return {};
    const int fd = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
        PictureProblem problem =
            Problem(PictureProblemKind::WrittenUnreadable, QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return problem;
    }
    QFile written;
    if (!written.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Problem(PictureProblemKind::WrittenUnreadable, written.errorString());
    }
    return check(&written);
}

// The folder part of a name, "." for a name without one.
QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArrayLiteral(".") : slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

PictureProblem SystemReason(int error)
{
    return System(QString::fromLocal8Bit(std::strerror(error)));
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
SaveResult ThroughTemporary(const NativePath& native, const Writer& write, const WrittenCheck& check,
                            ExistingFile existing, mode_t mode)
{
    const QString path = ShownPath(native);
    SaveResult result;
    QByteArray pattern = FolderOf(native.bytes) + "/." + native.bytes.mid(native.bytes.lastIndexOf('/') + 1) +
                         QByteArrayLiteral(".XXXXXX");
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return Refused(path, SystemReason(errno));
    }
    TemporaryName temporary(pattern);
    QFile file;
    if (!file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Refused(path, System(file.errorString()));
    }
    if (PictureProblem reason = write(&file); !reason.isNone())
        return Refused(path, std::move(reason));
    // On the disk before it has its name.
    if (!file.flush() || ::fchmod(file.handle(), mode) != 0) {
        return Refused(path, file.error() != QFileDevice::NoError ? System(file.errorString()) : SystemReason(errno));
    }
    StartWriteback(file); // the check then reads the file while the disk writes it
    if (PictureProblem problem = CheckWritten(file, check); !problem.isNone())
        return Refused(path, std::move(problem));
    if (::fsync(file.handle()) != 0) {
        return Refused(path, SystemReason(errno));
    }
    if (existing == ExistingFile::Replace) {
        if (::rename(temporary.name().constData(), native.bytes.constData()) != 0) {
            return Refused(path, SystemReason(errno));
        }
        temporary.release();
        result.ok = true;
        return result;
    }
    int error = 0;
    if (!TakeFreeName(temporary.name(), native.bytes, error)) {
        result = Refused(path, error == EEXIST ? Problem(PictureProblemKind::Exists) : SystemReason(error));
        result.exists = error == EEXIST;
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

SaveResult SaveThrough(const NativePath& native, const Writer& write, ExistingFile existing = ExistingFile::Replace,
                       const WrittenCheck& check = {})
{
    const QString path = ShownPath(native);
    SaveResult result;
    struct stat folder = {};
    if (::stat(FolderOf(native.bytes).constData(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        return Refused(path, Problem(PictureProblemKind::FolderMissing, QFileInfo(path).absoluteDir().path()));
    }
    // A link to nothing would have the file made wherever it points; the name itself is what is to be replaced.
    struct stat link = {};
    struct stat target = {};
    const bool isLink = ::lstat(native.bytes.constData(), &link) == 0 && S_ISLNK(link.st_mode);
    const bool exists = ::stat(native.bytes.constData(), &target) == 0;
    // A device or a FIFO (or a link to one) is no picture of the user's to replace: a save would put a file in its
    // place.
    if (exists && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) {
        return Refused(path, Problem(PictureProblemKind::NotRegular));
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
                return Refused(path, SystemReason(errno));
            }
            final.bytes = QByteArray(resolved);
            std::free(resolved);
        }
        if (exists && S_ISDIR(target.st_mode)) {
            return Refused(path, Problem(PictureProblemKind::NameIsFolder));
        }
        return ThroughTemporary(final, write, check, existing, exists ? target.st_mode & 07777 : NewFileMode());
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return Refused(path, System(file.errorString()));
    }
    PictureProblem reason = write(&file);
    if (reason.isNone() && !file.flush())
        reason = System(file.errorString());
    if (reason.isNone()) {
        StartWriteback(file); // the check then reads the file while the disk writes it
        reason = CheckWritten(file, check);
    }
    if (!reason.isNone()) {
        file.cancelWriting(); // the destructor then discards the temporary file
        return Refused(path, std::move(reason));
    }
    if (!file.commit()) {
        return Refused(path, System(file.errorString()));
    }
    result.ok = true;
    return result;
}

SaveResult SaveThrough(const QString& path, const Writer& write, ExistingFile existing = ExistingFile::Replace,
                       const WrittenCheck& check = {})
{
    return SaveThrough(NativePath{QFile::encodeName(path)}, write, existing, check);
}

} // namespace

SaveResult WritePicture(const Picture& picture, QIODevice* device, ImageFormat format)
{
    SaveResult result;
    // Our own PNG writer: Qt's takes several seconds for a photo and gives a file no smaller.
    if (format == ImageFormat::Png) {
        result.ok = WritePng(picture, device, &result.problem);
        return result;
    }
    // And our own BMP writer: Qt's makes a write call per row.
    result.ok = WriteBmp(picture, device, &result.problem);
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
        return Refused(ShownPath(path), Problem(PictureProblemKind::NoPicture));
    // What the disk gives back, not what the writer was handed: a full disk, a device that corrupts or a writer fault
    // shows here, and such a file never takes the name.
    PictureProblem readBack;
    PngLayout layout;
    const WrittenCheck whole = [&](QIODevice* written) {
        readBack = PictureReadBackProblem(written, picture, format, ShownPath(path),
                                          format == ImageFormat::Png ? &layout : nullptr);
        if (!readBack.isNone()) {
            PictureProblem problem = Problem(PictureProblemKind::NotGivenBack);
            problem.causes = {readBack};
            return problem;
        }
        if (!check)
            return PictureProblem();
        written->seek(0); // the caller's check sees the file from its start too
        const QString callers = check(written);
        return callers.isEmpty() ? PictureProblem() : Problem(PictureProblemKind::CallersCheck, callers);
    };
    const auto write = [&](QIODevice* device) {
        if (format != ImageFormat::Png)
            return WritePicture(picture, device, format).problem;
        PictureProblem error;
        return WritePng(picture, device, &error, 0, &layout) ? PictureProblem() : error;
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
        return Refused(path, extension.isEmpty() ? Problem(PictureProblemKind::NoExtensionForWriter)
                                                 : Problem(PictureProblemKind::NoWriter, extension));
    }
    if (picture.IsEmpty())
        return Refused(path, Problem(PictureProblemKind::NoPicture));
    // Other writers may take RGB32's top byte for alpha, so they get a proper display copy.
    const QImage image = ToQImage(picture);
    return SaveThrough(path, [&](QIODevice* device) { return WriteImage(image, device, format); });
}
