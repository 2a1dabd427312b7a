#pragma once

#include <QObject>

/**
 * Leaves the event loop on SIGTERM, SIGINT or SIGHUP, as a session manager or a terminal asks,
 * instead of dying on the spot: the window is destroyed as at a normal end, without asking
 * about unsaved work, since the sender wants the program gone now.
 */
void QuitOnTerminationSignals(QObject* parent);
