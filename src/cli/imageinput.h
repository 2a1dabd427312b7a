#pragma once

#include "cli/command.h"
#include "imageio/problem.h"
#include "imaging/picture.h"

#include <optional>
#include <string>

/** Why a load failed, in the tool's words: kMissingFile for a file that is not there. */
std::string LoadFailureReason(const PictureProblem& problem);

/**
 * The picture an IMAGE argument names, "-" being standard input (read whole, within the input bound). On failure
 * the reason is reported on io.err and, when asked for, handed back. copies: the working pictures the command makes
 * beside the loaded one, which the memory budget counts too.
 */
std::optional<Picture> LoadImage(const std::string& path, CliIO& io, std::string* reason = nullptr, int copies = 0);
