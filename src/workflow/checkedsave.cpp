#include "workflow/checkedsave.h"

#include "imageio/load.h"

#include <QBuffer>

#include <utility>

CheckedSave SaveChecked(const Picture& picture, bool holdsMessage, const PictureSaver& save)
{
    CheckedSave checked;
    checked.saved = save(picture);
    if (checked.saved.ok)
        checked.fate = SaveFate::Saved;
    else if (checked.saved.exists)
        checked.fate = SaveFate::NameTaken;
    else if (holdsMessage && !checked.saved.readBack.isNone())
        checked.fate = SaveFate::MessageLost;
    return checked;
}

CheckedPng EncodeCheckedPng(Picture&& picture, const InsertedMessage& inserted, const QString& name)
{
    CheckedPng checked;
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const SaveResult written = WritePicture(picture, &buffer, ImageFormat::Png);
        if (!written.ok) {
            checked.writeError = written.problem;
            return checked;
        }
        checked.png = buffer.data();
    }
    picture = Picture();
    LoadResult readBack = LoadPictureFromBytes(checked.png, name);
    if (!readBack.ok) {
        checked.unreadable = readBack.problem;
        return checked;
    }
    checked.problem = MessageReadBack(readBack.picture, inserted.method, inserted.key, inserted.text, inserted.flag);
    checked.ok = checked.problem == ReadBackProblem::None;
    return checked;
}
