#pragma once

#include <QColor>

// The colour of a warning line drawn on background: the deep red of a light window, a light red on a dark one,
// moved further from the background until it reads at a contrast ratio of at least 4.5:1 (WCAG 2).
QColor WarningTextColour(const QColor& background);
