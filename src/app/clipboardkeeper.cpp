/*
 * Puts a text on the clipboard and takes it off again once a deadline has passed. Keep records the
 * text, its label and the deadline and starts the timer; each Tick compares the clipboard with
 * that record, then counts down, clears or gives up. A new Keep overwrites the record, so only the
 * latest text is watched.
 */
#include "app/clipboardkeeper.h"

#include "app/VelbrantMainForm.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <utility>

ClipboardKeeper::ClipboardKeeper(QObject* owner, std::function<void(const QString&)> showStatus)
    : m_timer(new QTimer(owner)), m_showStatus(std::move(showStatus))
{
    m_timer->setObjectName(QStringLiteral("ClipboardTimer"));
    m_timer->setInterval(1000);
    QObject::connect(m_timer, &QTimer::timeout, owner, [this] { Tick(); });
}

void ClipboardKeeper::Keep(const QString& text, const QString& what)
{
    QGuiApplication::clipboard()->setText(text);
    const int delay = TVelbrantMainForm::ClipboardClearDelayMs;
    m_text = text;
    m_what = what;
    m_deadline = QDateTime::currentMSecsSinceEpoch() + delay;
    // A quarter of the delay, held between 1 and 1000 ms: a delay of 200 ticks every 50 ms, 30000
    // every 1000 ms.
    m_timer->setInterval(std::min(1000, std::max(1, delay / 4)));
    m_timer->start();
    Tick();
}

void ClipboardKeeper::Tick()
{
    const qint64 left = m_deadline - QDateTime::currentMSecsSinceEpoch();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Whatever the user copied since is theirs: only our own text is taken away.
    if (clipboard->text() != m_text) {
        m_timer->stop();
        m_text.clear();
        return;
    }
    if (left > 0) {
        // Rounds up, so 1 ms left still reads 1 s and 1001 ms reads 2 s.
        m_showStatus(tr("%1 copied; removed from the clipboard in %2 s").arg(m_what).arg((left + 999) / 1000));
        return;
    }
    m_timer->stop();
    clipboard->clear();
    m_text.clear();
    m_showStatus(tr("%1 removed from the clipboard").arg(m_what));
}
