#pragma once

#include <string>
#include <string_view>

/** Standard Base64 ("A"-"Z", "a"-"z", "0"-"9", "+", "/", "=" padding), no line breaks. */
std::string Base64Encode(std::string_view bytes);

/**
 * Reads printable cipher text: characters outside the alphabet are skipped, the first "="
 * ends the data, a last group of two or three characters counts only when an "=" follows it.
 * Never fails; malformed input only gives fewer bytes.
 */
std::string Base64DecodeLenient(std::string_view text);

/** The value 0..63 of a Base64 character, or -1 for any other character. */
int Base64Value(char c);
