#pragma once

#include "cli/command.h"
#include "password/diary.h"

#include <optional>
#include <string>

/** Names the state file when --state is absent and the subcommand takes one. */
constexpr const char* kStateVariable = "VELBRANT_STATE";

/** The state file of --state, else of VELBRANT_STATE when it is set and not empty. */
std::optional<std::string> StatePath(const std::optional<std::string>& stateOption);

/**
 * The diary of --state (or VELBRANT_STATE): without either the start-up state, with one the state file loaded as
 * "Load state" does, with the locale's decimal separator. "-" is standard input; a pipe such as /dev/fd/N is read
 * as it comes, at most 1 MiB. Errors go to io.err as one line; nullopt then.
 */
std::optional<DiaryModel> DiaryForStateOption(const std::optional<std::string>& stateOption, CliIO& io);

/** PasswordDigest of the diary of --state, with the locale's date separator. */
std::optional<Digest> DigestForStateOption(const std::optional<std::string>& stateOption, CliIO& io);
