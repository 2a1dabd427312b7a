#include "cli/picturetofile.h"

#include "cli/picturewords.h"
#include "cli/report.h"
#include "workflow/checkedsave.h"

#include <QBuffer>
#include <QFileInfo>
#include <QString>

#include <ostream>
#include <utility>

#include <sys/stat.h>

std::optional<OutputTarget> CheckOutput(const OptionParser& options, const std::string& path, CliIO& io, int& exit)
{
    if (path == "-") {
        // Picture bytes would only garble the terminal.
        if (io.outIsTerminal) {
            ReportAbout(io, "standard output", "not writing a picture to a terminal; redirect it or name a file");
            exit = kExitUsage;
            return std::nullopt;
        }
        return OutputTarget{path, ImageFormat::Png};
    }
    const QString name = QString::fromStdString(path);
    OutputTarget target{path, ImageFormat::Png, options.flag("--force")};
    if (const std::optional<ImageFormat> format = SaveFormatFor(QFileInfo(name).fileName())) {
        target.format = *format;
    } else {
        exit = options.usageError(io, "OUT must end in .png or .bmp, or be - for standard output: " + QuotedName(path));
        return std::nullopt;
    }
    // The name's own bytes: as a QString, a name that is not UTF-8 would be another name.
    struct stat info = {};
    struct stat link = {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    const bool isLink = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    if (exists && S_ISDIR(info.st_mode)) {
        ReportAbout(io, ShownName(path), "is a folder, not a file");
        exit = kExitFailed;
        return std::nullopt;
    }
    // A device, a FIFO or a link to one would be replaced by a regular file; a link to nothing keeps the rule below.
    if (exists && !S_ISREG(info.st_mode)) {
        ReportAbout(io, ShownName(path), "is not a regular file");
        exit = kExitFailed;
        return std::nullopt;
    }
    // A dangling symbolic link counts as there: a save through it would create a file elsewhere.
    if ((exists || isLink) && !target.force) {
        ReportAbout(io, ShownName(path), "exists; pass --force to replace it");
        exit = kExitFailed;
        return std::nullopt;
    }
    return target;
}

std::optional<QByteArray> EncodePng(const Picture& picture, CliIO& io)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const SaveResult written = WritePicture(picture, &buffer, ImageFormat::Png);
    if (!written.ok) {
        ReportAbout(io, "standard output", PictureProblemText(written.problem));
        return std::nullopt;
    }
    return buffer.data();
}

bool Emit(const QByteArray& bytes, CliIO& io)
{
    io.out.write(bytes.constData(), static_cast<std::streamsize>(bytes.size()));
    io.out.flush();
    if (!io.out) {
        ReportAbout(io, "standard output", "cannot be written");
        return false;
    }
    return true;
}

int Save(const Picture& picture, const OutputTarget& target, CliIO& io, const std::string& readBackLead)
{
    if (target.path == "-") {
        const std::optional<QByteArray> png = EncodePng(picture, io);
        return png && Emit(*png, io) ? kExitOk : kExitFailed;
    }
    // Without --force the name is taken only if still free when the file is complete: another run may have
    // taken it since the check before the work.
    const CheckedSave checked = SaveChecked(picture, !readBackLead.empty(), [&](const Picture& shown) {
        return SavePicture(shown, NativePath{QByteArray::fromStdString(target.path)}, target.format,
                           target.force ? ExistingFile::Replace : ExistingFile::Keep);
    });
    switch (checked.fate) {
    case SaveFate::Saved:
        return kExitOk;
    case SaveFate::NameTaken:
        ReportAbout(io, ShownName(target.path), "exists; pass --force to replace it");
        return kExitFailed;
    case SaveFate::MessageLost:
        ReportAbout(io, ShownName(target.path), readBackLead + PictureProblemText(checked.saved.readBack));
        return kExitFailed;
    case SaveFate::Failed:
        break;
    }
    ReportAbout(io, ShownName(target.path), PictureProblemText(checked.saved.problem));
    return kExitFailed;
}

PictureToFileCommand::PictureToFileCommand(std::vector<std::string> flags, std::vector<std::string> valued)
    : m_flags(std::move(flags)), m_valued(std::move(valued))
{
}

int PictureToFileCommand::execute(const std::vector<std::string>& args, CliIO& io)
{
    OptionParser options(name(), m_flags, m_valued);
    if (!options.parse(args, io))
        return kExitUsage;
    if (options.positional().size() != 2)
        return options.usageError(io, "expected IMAGE and OUT");
    if (const std::string problem = usageProblem(options); !problem.empty())
        return options.usageError(io, problem);
    int exit = kExitOk;
    const std::optional<OutputTarget> target = CheckOutput(options, options.positional()[1], io, exit);
    if (!target)
        return exit;
    return run(options, options.positional()[0], &*target, io);
}
