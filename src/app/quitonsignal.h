#pragma once

#include <QObject>

/**
 * Quits the application cleanly on SIGTERM, SIGINT or SIGHUP, as a session manager or a
 * terminal asks, instead of dying on the spot; the window then closes as if the user closed it.
 */
void QuitOnTerminationSignals(QObject* parent);
