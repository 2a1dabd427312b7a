#pragma once

#include "password/password.h"

#include <cstddef>
#include <string>
#include <string_view>

/** Largest state file taken in. */
constexpr std::size_t kMaxStateFileBytes = 1u << 20;

/** The lines of a state text taken from outside, or why it was refused. */
struct StateTextResult
{
    bool ok = false;
    StateLines lines;
    std::string error; ///< one line naming the source and the reason; empty when ok
};

/**
 * Checks and splits the bytes of a state file: at most 1 MiB of UTF-8 text without NUL bytes, lines
 * ending at CR, LF or CR LF, with a "[PasswordState]" line somewhere. A leading byte-order mark is
 * dropped. sourceName appears in the error.
 */
[[nodiscard]] StateTextResult ParseStateBytes(std::string_view bytes, const std::string& sourceName);

/** The same checks for a text from elsewhere; the error begins with subject ("The clipboard text"). */
[[nodiscard]] StateTextResult ParseStateText(std::string_view bytes, const std::string& subject);

/** Reads a state file (never more than 1 MiB + 1 bytes) and parses it. */
[[nodiscard]] StateTextResult ReadStateFile(const std::string& path);

/**
 * Writes text as the state file path, all or nothing: a temporary file beside it, readable and writable
 * by the owner only from the first byte, flushed to disk and renamed over path (over a link's target).
 * On failure path is untouched, nothing is left behind and error holds the system's reason.
 */
[[nodiscard]] bool WriteStateFile(const std::string& path, std::string_view text, std::string* error);
