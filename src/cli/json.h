#pragma once

#include <string>
#include <string_view>

/** A JSON string literal, quotes included; bytes that are not UTF-8 become U+FFFD. */
std::string JsonString(std::string_view text);

/** True when text is UTF-8 without NUL bytes, so that it can stand in JSON as text. */
bool IsUtf8Text(std::string_view text);
