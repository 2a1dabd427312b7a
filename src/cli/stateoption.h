#pragma once

#include "cli/command.h"
#include "password/diary.h"

#include <optional>
#include <string>

/**
 * The diary of --state: without a path the start-up state, with one the state file loaded as "Load state"
 * does, with the locale's decimal separator. Errors go to io.err as one line; nullopt then.
 */
std::optional<DiaryModel> DiaryForStateOption(const std::optional<std::string>& statePath, CliIO& io);

/** PasswordDigest of the diary of --state, with the locale's date separator. */
std::optional<Digest> DigestForStateOption(const std::optional<std::string>& statePath, CliIO& io);
