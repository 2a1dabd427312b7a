#include "password/password.h"

#include <limits>

double CelsiusToFahrenheit(double x)
{
    return x * 9 / 5 + 32;
}

double FahrenheitToCelsius(double x)
{
    return (x - 32) * 5 / 9;
}

std::optional<int> ParseSpinValue(std::string_view text, int minimum, int maximum)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // Saturate: a huge number is still a number, and the range clamps it to the nearer end.
    long long magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        if (magnitude < std::numeric_limits<int>::max())
            magnitude = magnitude * 10 + (c - '0');
    }
    long long value = negative ? -magnitude : magnitude;
    if (value < minimum)
        value = minimum;
    if (value > maximum)
        value = maximum;
    return static_cast<int>(value);
}
