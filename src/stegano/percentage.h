#pragma once

#include <string>

/**
 * The share of a picture as the user reads it: two significant digits, ties rounded away from
 * zero on the exact value; plain notation when the rounded value is d.d x 10^e with e from -5
 * to 1 (0.33, 0.0048, 12), else exponent notation (1E2, 3.1E-6); trailing zeros and a
 * trailing separator dropped.
 */
std::string PercentageText(float percentage, char decimalSeparator);
