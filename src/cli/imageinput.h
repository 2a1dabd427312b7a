#pragma once

#include "cli/command.h"
#include "imaging/picture.h"

#include <QString>

#include <optional>
#include <string>

/**
 * The picture an IMAGE argument names, "-" being standard input (read whole, within the input bound). On failure
 * the reason is reported on io.err and, when asked for, handed back. copies: the working pictures the command makes
 * beside the loaded one, which the memory budget counts too.
 */
/**
 * The reason in the load's message about path ("-": standard input), the name and the window's wording of a missing
 * file taken out.
 */
std::string LoadFailureReason(const QString& error, const std::string& path);

std::optional<Picture> LoadImage(const std::string& path, CliIO& io, std::string* reason = nullptr, int copies = 0);
