#pragma once

#include <cstddef>
#include <string_view>

/**
 * The length of the UTF-8 sequence that starts at text[at] (at < text.size()), or 0 when none does: strictly after
 * RFC 3629, so overlong forms, surrogates, code points above U+10FFFF and cut sequences give 0.
 */
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

/** True when text is UTF-8 throughout and holds no NUL byte. */
bool IsUtf8Text(std::string_view text);
