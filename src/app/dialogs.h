#pragma once

#include "imageio/imageio.h"

#include <QString>

#include <functional>
#include <memory>

class QFileDialog;
class QMessageBox;
class QWidget;

enum class MessageKind { Information, Critical, Question };

enum class UnsavedChoice { Save, Discard, Cancel };

struct FileDialogRequest
{
    enum class Mode { Open, Save } mode = Mode::Open;
    QString title;
    QString directory;     // folder to open in; empty: the dialog's own choice
    QString fileName;      // suggested name, may be a full path
    QString filter;        // empty: every file is listed
    QString defaultSuffix; // appended by the dialog to a name without extension
};

// Tests swap these for recorders; empty hooks show the real dialogs.
struct DialogHooks
{
    // Sees every message and question; for a question its result is the answer (true = Yes).
    static std::function<bool(MessageKind kind, const QString& text)> message;
    // Answers every file dialog with a file name; an empty name means the user cancelled.
    static std::function<QString(const FileDialogRequest& request)> fileName;
    // Answers every Save / Discard / Cancel question about unsaved work.
    static std::function<UnsavedChoice(const QString& text)> unsaved;
    // Writes every picture the window saves; tests put a device here that fails or corrupts what it stores.
    static std::function<SaveResult(const Picture& picture, const QString& path, ImageFormat format,
                                    const SaveCheck& check)>
        savePicture;
};

// The program's one message box: title "Velbrant", one OK button, no icon. Lines are split at CR. The text is
// shown as given: the caller words it in the user's language.
void ShowMessage(QWidget* parent, const QString& text);

// The error report of the handler guard: the same box with the critical icon.
void ShowErrorReport(QWidget* parent, const QString& text);

// A Yes/No question in the same style, No the default; true when the user says Yes.
bool AskQuestion(QWidget* parent, const QString& text);

// Save / Discard / Cancel about unsaved work, Save the default.
UnsavedChoice AskUnsaved(QWidget* parent, const QString& text);
// The box AskUnsaved shows, not yet shown.
std::unique_ptr<QMessageBox> UnsavedQuestionBox(QWidget* parent, const QString& text);

// SavePicture, or the test's writer; a failed check leaves path as it was.
[[nodiscard]] SaveResult SavePictureFile(const Picture& picture, const QString& path, ImageFormat format,
                                         const SaveCheck& check = {});

// The save dialog's filters, PNG first, and the open dialog's, in the user's language.
QString SavePictureFilter();
QString OpenPictureFilter();

// The dialog AskFileName shows, not yet shown. Where the filters name one extension each, the default suffix
// follows the filter the user picks.
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const FileDialogRequest& request);

// The name the user chose, or an empty text when the dialog was cancelled.
QString AskFileName(QWidget* parent, const FileDialogRequest& request);
