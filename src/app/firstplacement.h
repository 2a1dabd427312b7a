#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

struct FirstPlacement
{
    QSize size;     // the window without its frame
    QSize minimum;  // lowered where the screen is smaller than the window's own minimum
    QPoint topLeft; // of the frame
};

// Where a window that asks for size, and at least minimum, first opens: no larger than the available area less
// the frame, the frame centred in that area and never above or left of it, so that title, tabs and status bar
// stay on the screen.
FirstPlacement PlaceFirst(QSize size, QSize minimum, const QMargins& frame, const QRect& available);
