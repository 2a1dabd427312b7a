#pragma once

#include "app/VelbrantMainForm.h"
#include "app/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QString>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <stdexcept>

// Every message box and file dialog of the window, answered by the test.
class DialogRecorder
{
public:
    struct Entry
    {
        MessageKind kind;
        QString text;
        QString pageAtMessage; // object name of the main page shown while the box was up
    };

    explicit DialogRecorder(TVelbrantMainForm* window = nullptr) : m_window(window)
    {
        DialogHooks::message = [this](MessageKind kind, const QString& text) {
            QString page;
            if (m_window) {
                if (auto* notebook = m_window->findChild<QTabWidget*>(QStringLiteral("MainNotebook")))
                    page = notebook->currentWidget()->objectName();
            }
            entries.append({kind, text, page});
            if (atMessage)
                atMessage();
            return questionAnswer;
        };
        DialogHooks::fileName = [this](const FileDialogRequest& request) {
            requests.append(request);
            return nextFileName;
        };
        DialogHooks::unsaved = [this](const QString& text) {
            entries.append({MessageKind::Question, text, QString()});
            return unsavedAnswer;
        };
    }
    ~DialogRecorder()
    {
        DialogHooks::message = nullptr;
        DialogHooks::fileName = nullptr;
        DialogHooks::unsaved = nullptr;
    }
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    void watch(TVelbrantMainForm* window) { m_window = window; }
    QStringList texts() const
    {
        QStringList all;
        for (const Entry& e : entries)
            all << e.text;
        return all;
    }

    QList<Entry> entries;
    QList<FileDialogRequest> requests;
    QString nextFileName;                                // what the next file dialog answers; empty = cancelled
    bool questionAnswer = false;                         // what every Yes/No question answers
    UnsavedChoice unsavedAnswer = UnsavedChoice::Cancel; // what every Save / Discard / Cancel question answers
    std::function<void()> atMessage;                     // runs while each message or question is up

private:
    TVelbrantMainForm* m_window;
};

// The named child of the window; a missing control is a failure of the test, not a crash.
template <typename T> T* Child(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string("no control ") + name);
    return found;
}

inline void ShowAndActivate(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    (void)QTest::qWaitForWindowActive(window);
}
