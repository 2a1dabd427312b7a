#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>

class QObject;
class QTimer;

// A password or state copied by the window stays on the clipboard for a while and is then taken off again, unless
// the user has copied something else meanwhile; the status bar counts down.
class ClipboardKeeper
{
    Q_DECLARE_TR_FUNCTIONS(TVelbrantMainForm)

public:
    // The timer is a child of owner; showStatus puts a line in the status bar.
    ClipboardKeeper(QObject* owner, std::function<void(const QString&)> showStatus);

    // Puts text on the clipboard; what names it in the status bar.
    void Keep(const QString& text, const QString& what);

private:
    void Tick();

    QTimer* m_timer = nullptr;
    std::function<void(const QString&)> m_showStatus;
    QString m_text;
    QString m_what;
    qint64 m_deadline = 0; // ms since the epoch
};
