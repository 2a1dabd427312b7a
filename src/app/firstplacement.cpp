#include "app/firstplacement.h"

#include <algorithm>

FirstPlacement PlaceFirst(QSize size, QSize minimum, const QMargins& frame, const QRect& available)
{
    const QSize room =
        (available.size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom())).expandedTo(QSize(1, 1));
    FirstPlacement place;
    place.minimum = minimum.boundedTo(room);
    place.size = size.boundedTo(room).expandedTo(place.minimum);
    QRect outer(QPoint(), place.size.grownBy(frame));
    outer.moveCenter(available.center());
    place.topLeft = QPoint(std::max(outer.left(), available.left()), std::max(outer.top(), available.top()));
    return place;
}
