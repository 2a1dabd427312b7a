#include "app/warningcolour.h"

#include <algorithm>
#include <cmath>

namespace {

double Linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour)
{
    return 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) + 0.0722 * Linear(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Mix(const QColor& from, const QColor& to, double share)
{
    const auto channel = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

} // namespace

QColor WarningTextColour(const QColor& background)
{
    constexpr double kReadable = 4.5;
    // Against any background either black or white reaches at least 4.58:1, so the walk always ends.
    const QColor extreme =
        Contrast(Qt::white, background) > Contrast(Qt::black, background) ? QColor(Qt::white) : QColor(Qt::black);
    const QColor red = extreme == QColor(Qt::black) ? QColor(0xB0, 0x00, 0x20) : QColor(0xFF, 0x8A, 0x80);
    for (int step = 0; step <= 20; ++step) {
        const QColor colour = Mix(red, extreme, step / 20.0);
        if (Contrast(colour, background) >= kReadable)
            return colour;
    }
    return extreme;
}
