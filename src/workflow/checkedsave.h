#pragma once

#include "imageio/save.h"
#include "imaging/picture.h"
#include "workflow/hide.h"

#include <QByteArray>
#include <QString>

#include <functional>

/** How a save ended, for its wording. */
enum class SaveFate {
    Saved,
    NameTaken,   ///< Keep, and the name was taken when the file was complete
    MessageLost, ///< the written file does not give the picture, and so the inserted message, back
    Failed,      ///< any other failure: SaveResult::problem says why
};

struct CheckedSave
{
    SaveFate fate = SaveFate::Failed;
    SaveResult saved;
};

/** Writes a picture somewhere: SavePicture with its name and format, or a stand-in of a test. */
using PictureSaver = std::function<SaveResult(const Picture&)>;

/**
 * Saves picture through save, which reads the whole file back before it takes its name; holdsMessage says that the
 * picture holds a message inserted in this session, whose loss a failed read-back is then.
 */
CheckedSave SaveChecked(const Picture& picture, bool holdsMessage, const PictureSaver& save);

struct CheckedPng
{
    bool ok = false;
    QByteArray png;
    PictureProblem writeError;                       ///< the PNG writer's refusal, when it made no file
    PictureProblem unreadable;                       ///< why the written bytes do not load, when they do not
    ReadBackProblem problem = ReadBackProblem::None; ///< MessageReadBack's answer for the bytes that load
};

/**
 * The PNG file of picture, for a target that cannot be read back once written (standard output): checked in memory,
 * before anything goes out, to give inserted back. picture is given up so that the read-back takes its room. name
 * stands for the file in the loader's messages.
 */
CheckedPng EncodeCheckedPng(Picture&& picture, const InsertedMessage& inserted, const QString& name);
