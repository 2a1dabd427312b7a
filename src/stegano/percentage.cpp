#include "stegano/percentage.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// A widened float is m x 2^k with m < 2^24 and k >= -149; its exact decimal expansion has at
// most 112 significant digits, and to_chars gives as many as asked for exactly.
constexpr int kExactDigits = 112;

std::string WithoutTrailingZeros(std::string digits)
{
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    return digits;
}

} // namespace

std::string PercentageText(float percentage, char decimalSeparator)
{
    const double value = percentage;
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";

    // to_chars, not printf: the digits are the same, but printf's decimal point is the locale's, which may take
    // more than one byte.
    char buffer[kExactDigits + 16];
    *std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(value), std::chars_format::scientific, kExactDigits)
         .ptr = '\0';
    // buffer: d.ddd...e+XX
    const char* e = buffer;
    while (*e != 'e')
        ++e;
    int exponent = std::atoi(e + 1);
    int first = buffer[0] - '0';
    int second = buffer[2] - '0';
    if (buffer[3] >= '5') {
        if (++second == 10) {
            second = 0;
            if (++first == 10) {
                first = 1;
                ++exponent;
            }
        }
    }

    std::string text = value < 0 ? "-" : "";
    const std::string sep(1, decimalSeparator);
    if (exponent >= -5 && exponent <= 1) {
        if (exponent == 1) {
            text += static_cast<char>('0' + first);
            text += static_cast<char>('0' + second);
        } else if (exponent == 0) {
            text += static_cast<char>('0' + first);
            if (second != 0)
                text += sep + static_cast<char>('0' + second);
        } else {
            std::string fraction(static_cast<std::size_t>(-exponent - 1), '0');
            fraction += static_cast<char>('0' + first);
            fraction += static_cast<char>('0' + second);
            text += "0" + sep + WithoutTrailingZeros(fraction);
        }
        return text;
    }
    text += static_cast<char>('0' + first);
    if (second != 0)
        text += sep + static_cast<char>('0' + second);
    text += "E";
    if (exponent < 0)
        text += "-";
    text += std::to_string(std::abs(exponent));
    return text;
}
