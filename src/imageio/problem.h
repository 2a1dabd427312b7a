#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>

// Why a picture could not be loaded, saved or read back; each front end words it.
enum class PictureProblemKind {
    None,
    // A load
    EmptyFile,
    Missing,
    Folder,
    CannotOpen, ///< text: the system's reason
    NotRegular,
    UnknownContent, ///< no extension, and no known format by content
    NoReader,       ///< text: the extension
    ReaderSays,     ///< format: the reader; text: its words
    TooBig,         ///< figures: width, height, MB needed, MB allowed
    FileTooBig,     ///< figures: MB of the file, MB allowed
    NoMemoryFor,    ///< figures: width, height
    NotConvertible,
    Truncated,
    // A save
    NoPicture,
    NoDevice,      ///< format: the writer
    WritingFailed, ///< format: the writer; causes: each reason
    TooBigForBmp,
    NoMemory,
    PngNotWritten,
    PngBandsOutOfOrder,
    PngCompressorRoom,
    PngBandNotJoined,
    NoSpace,
    Exists,
    FolderMissing, ///< text: the folder
    NameIsFolder,
    NoExtensionForWriter,
    NoWriter,          ///< text: the extension
    WrittenUnreadable, ///< text: the system's reason
    NotGivenBack,      ///< causes: the read-back's problem
    System,            ///< text: the system's or Qt's own words
    CallersCheck,      ///< text: the caller's own words
    // The read-back of a written file
    CannotReadBack, ///< causes: the load's problem
    OtherSize,      ///< figures: width and height read, width and height written
    OtherColours,   ///< figures: x, y of the first
    NoMemoryToReadBack,
};

struct PictureProblem
{
    PictureProblemKind kind = PictureProblemKind::None;
    QString text;
    QString format;
    std::array<qint64, 4> figures{};
    QList<PictureProblem> causes;

    bool isNone() const { return kind == PictureProblemKind::None; }
    bool operator==(const PictureProblem&) const = default;
};

inline PictureProblem Problem(PictureProblemKind kind, QString text = {})
{
    PictureProblem problem;
    problem.kind = kind;
    problem.text = std::move(text);
    return problem;
}
