#pragma once

#include "cli/command.h"

#include <string>
#include <string_view>

/**
 * Every line the tool writes on standard error is "velbrant-cli: NAME: text" when it is about a file and
 * "velbrant-cli: text" otherwise. A message of several lines (CR or LF between them) gets the prefix on each.
 */
void ReportError(CliIO& io, const std::string& message);
void ReportAbout(CliIO& io, const std::string& name, const std::string& message);
/** As ReportAbout for what is no error: silent under -q. */
void InformAbout(CliIO& io, const std::string& name, const std::string& message);

/** What the tool says of a file that is not there, whichever command looked for it. */
inline constexpr const char* kMissingFile = "does not exist";

/**
 * A file name as text that keeps every line whole and every terminal sane: the name itself, unless it holds a
 * control character or bytes that are not UTF-8; then quoted as GNU ls --quoting-style=shell-escape quotes it
 * ('bad'$'\377''name.png'), which a shell reads back as the very bytes.
 */
std::string QuotedName(std::string_view name);

/** The name as the messages of the window's code give it (U+FFFD for each byte that is not UTF-8), as UTF-8. */
std::string QtNameOf(const std::string& path);

/** The name of an argument in messages and text output: "standard input" for "-", else QuotedName. */
std::string ShownName(const std::string& argument);
