#include "cli/imageinput.h"

#include "cli/clio.h"
#include "cli/picturewords.h"
#include "imageio/imageio.h"

#include <QByteArray>
#include <QString>

std::string LoadFailureReason(const PictureProblem& problem)
{
    return problem.kind == PictureProblemKind::Missing ? kMissingFile : PictureProblemText(problem);
}

std::optional<Picture> LoadImage(const std::string& path, CliIO& io, std::string* reason, int copies)
{
    ConfigureImageReaders();
    const std::string name = ShownName(path);
    LoadResult loaded;
    if (path == "-") {
        const std::optional<std::string> bytes = ReadInput("-", io, "the picture");
        if (!bytes) {
            if (reason)
                *reason = "cannot be read";
            return std::nullopt;
        }
        // No extension: the reader is chosen by the content. The bytes are lent, not copied: a copy would hold a
        // second whole file beside the picture.
        loaded = LoadPictureFromBytes(QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size())),
                                      QString::fromStdString(name), copies);
    } else {
        loaded = LoadPicture(NativePath{QByteArray::fromStdString(path)}, copies);
    }
    if (!loaded.ok) {
        const std::string why = LoadFailureReason(loaded.problem);
        ReportAbout(io, name, why);
        if (reason)
            *reason = why;
        return std::nullopt;
    }
    return std::move(loaded.picture);
}
