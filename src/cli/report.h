#pragma once

#include "cli/command.h"

#include <string>

/**
 * Every line the tool writes on standard error is "velbrant-cli: NAME: text" when it is about a file and
 * "velbrant-cli: text" otherwise. A message of several lines (CR or LF between them) gets the prefix on each.
 */
void ReportError(CliIO& io, const std::string& message);
void ReportAbout(CliIO& io, const std::string& name, const std::string& message);
/** As ReportAbout for what is no error: silent under -q. */
void InformAbout(CliIO& io, const std::string& name, const std::string& message);

/**
 * The reason in a message written for the window, which names its subject first: with prefix
 * `Cannot load picture "a.png": `, `Cannot load picture "a.png": the file does not exist.` gives
 * "the file does not exist". A message without the prefix is kept whole but for its final full stop.
 */
std::string ReasonAfter(const std::string& message, const std::string& prefix);

/** The name of an argument in messages: "standard input" for "-". */
std::string ShownName(const std::string& argument);
