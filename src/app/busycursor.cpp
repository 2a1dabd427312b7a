#include "app/busycursor.h"

#include <QApplication>

void BusyCursor::Release()
{
    if (m_set)
        QApplication::restoreOverrideCursor();
    m_set = false;
}

void BusyCursor::Show()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_set = true;
    // Paint what is due (where a dialog just closed, the new cursor) before the window stops answering; the
    // user's input waits, so no other command starts meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
