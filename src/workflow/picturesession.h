#pragma once

#include "imaging/picture.h"
#include "stegano/commands.h"
#include "workflow/hide.h"

#include <QString>

#include <optional>

/**
 * The picture a front end works on, and what this run did to it: the message inserted (so that a save can be read
 * back and checked) and whether that or a wipe is still unsaved.
 */
class PictureSession
{
public:
    PictureSession() = default;
    ~PictureSession();
    PictureSession(const PictureSession&) = delete;
    PictureSession& operator=(const PictureSession&) = delete;

    const Picture& Current() const { return m_picture; }
    /** Takes the new picture and forgets what was looked at in the old one, which is handed back: a view may still
     * show its words. */
    [[nodiscard]] Picture Replace(Picture picture);
    /** The quiet looks at the current picture, which Insert's look for an old message reuses. */
    ExtractMemo& Looked() { return m_looked; }
    const ExtractMemo& Looked() const { return m_looked; }

    /** The message this run inserted into the current picture, or nullptr. */
    const InsertedMessage* Inserted() const { return m_inserted ? &*m_inserted : nullptr; }
    void RecordInsert(InsertedMessage message);
    /** A new picture, or a wipe that took the message out: the record goes, its key and text overwritten. */
    void ForgetInsert();

    /** An Insert or a wipe since the last load or save. */
    bool Unsaved() const { return m_unsaved; }
    void SetUnsaved(bool unsaved) { m_unsaved = unsaved; }

    /** The file's name, for the title; the whole name as it was asked for. */
    const QString& Name() const { return m_name; }
    const QString& Path() const { return m_path; }
    void SetFile(const QString& name, const QString& path);

private:
    Picture m_picture; // in working form
    ExtractMemo m_looked;
    std::optional<InsertedMessage> m_inserted;
    bool m_unsaved = false;
    QString m_name;
    QString m_path;
};
