#pragma once

#include "password/password.h"

#include <cstddef>
#include <string>
#include <string_view>

/** Largest state file taken in. */
constexpr std::size_t kMaxStateFileBytes = 1u << 20;

/** Why a state text was refused; each front end words it with the source's name. */
enum class StateTextProblem {
    None,
    LargerThanLimit, ///< more than kMaxStateFileBytes
    NotUtf8,
    NoStateLine, ///< no "[PasswordState]" line
    Missing,
    PermissionDenied,
    CannotRead, ///< systemError says why
    Folder,
    NotRegular,
};

/** Where a state text came from. */
enum class StateSource { File, Clipboard };

/** The lines of a state text taken from outside, or why it was refused. */
struct StateTextResult
{
    bool ok = false;
    StateLines lines;
    StateTextProblem problem = StateTextProblem::None;
    StateSource source = StateSource::File;
    std::string name;    ///< the file's name as given; empty for the clipboard
    int systemError = 0; ///< errno, with CannotRead
};

/**
 * Checks and splits the bytes of a state file: at most 1 MiB of UTF-8 text without NUL bytes, lines
 * ending at CR, LF or CR LF, with a "[PasswordState]" line somewhere. A leading byte-order mark is
 * dropped. sourceName is the result's name.
 */
[[nodiscard]] StateTextResult ParseStateBytes(std::string_view bytes, const std::string& sourceName);

/** The same checks for the clipboard's text. */
[[nodiscard]] StateTextResult ParseClipboardState(std::string_view bytes);

/** Reads a state file (never more than 1 MiB + 1 bytes) and parses it. */
[[nodiscard]] StateTextResult ReadStateFile(const std::string& path);

/**
 * Writes text as the state file path, all or nothing: a temporary file beside it, readable and writable
 * by the owner only from the first byte, flushed to disk and renamed over path (over a link's target).
 * On failure path is untouched, nothing is left behind and error holds the system's reason.
 */
[[nodiscard]] bool WriteStateFile(const std::string& path, std::string_view text, std::string* error);
