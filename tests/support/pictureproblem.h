#pragma once

// A load's or a save's problem as one line a test can compare and print: the kind, then what it holds.

#include "imageio/problem.h"

#include <string>

inline const char* KindName(PictureProblemKind kind)
{
    switch (kind) {
    case PictureProblemKind::None:
        return "None";
    case PictureProblemKind::EmptyFile:
        return "EmptyFile";
    case PictureProblemKind::Missing:
        return "Missing";
    case PictureProblemKind::Folder:
        return "Folder";
    case PictureProblemKind::CannotOpen:
        return "CannotOpen";
    case PictureProblemKind::NotRegular:
        return "NotRegular";
    case PictureProblemKind::UnknownContent:
        return "UnknownContent";
    case PictureProblemKind::NoReader:
        return "NoReader";
    case PictureProblemKind::ReaderSays:
        return "ReaderSays";
    case PictureProblemKind::TooBig:
        return "TooBig";
    case PictureProblemKind::FileTooBig:
        return "FileTooBig";
    case PictureProblemKind::NoMemoryFor:
        return "NoMemoryFor";
    case PictureProblemKind::NotConvertible:
        return "NotConvertible";
    case PictureProblemKind::Truncated:
        return "Truncated";
    case PictureProblemKind::NoPicture:
        return "NoPicture";
    case PictureProblemKind::NoDevice:
        return "NoDevice";
    case PictureProblemKind::WritingFailed:
        return "WritingFailed";
    case PictureProblemKind::TooBigForBmp:
        return "TooBigForBmp";
    case PictureProblemKind::NoMemory:
        return "NoMemory";
    case PictureProblemKind::PngNotWritten:
        return "PngNotWritten";
    case PictureProblemKind::PngBandsOutOfOrder:
        return "PngBandsOutOfOrder";
    case PictureProblemKind::PngCompressorRoom:
        return "PngCompressorRoom";
    case PictureProblemKind::PngBandNotJoined:
        return "PngBandNotJoined";
    case PictureProblemKind::NoSpace:
        return "NoSpace";
    case PictureProblemKind::Exists:
        return "Exists";
    case PictureProblemKind::FolderMissing:
        return "FolderMissing";
    case PictureProblemKind::NameIsFolder:
        return "NameIsFolder";
    case PictureProblemKind::NoExtensionForWriter:
        return "NoExtensionForWriter";
    case PictureProblemKind::NoWriter:
        return "NoWriter";
    case PictureProblemKind::WrittenUnreadable:
        return "WrittenUnreadable";
    case PictureProblemKind::NotGivenBack:
        return "NotGivenBack";
    case PictureProblemKind::System:
        return "System";
    case PictureProblemKind::CallersCheck:
        return "CallersCheck";
    case PictureProblemKind::CannotReadBack:
        return "CannotReadBack";
    case PictureProblemKind::OtherSize:
        return "OtherSize";
    case PictureProblemKind::OtherColours:
        return "OtherColours";
    case PictureProblemKind::NoMemoryToReadBack:
        return "NoMemoryToReadBack";
    }
    return "?";
}

// "TooBig 40000 40000 6104 1024", "WritingFailed PNG (System No space left on device)": the figures that are set,
// the format and the text, each cause in brackets.
inline std::string Described(const PictureProblem& problem)
{
    std::string line = KindName(problem.kind);
    bool any = false;
    for (const qint64 figure : problem.figures)
        any = any || figure != 0;
    if (any)
        for (const qint64 figure : problem.figures)
            line += " " + std::to_string(figure);
    if (!problem.format.isEmpty())
        line += " " + problem.format.toStdString();
    if (!problem.text.isEmpty())
        line += " " + problem.text.toStdString();
    for (const PictureProblem& cause : problem.causes)
        line += " (" + Described(cause) + ")";
    return line;
}
