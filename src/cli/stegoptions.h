#pragma once

#include "cli/command.h"
#include "cli/options.h"
#include "stegano/commands.h"
#include "stegano/randomxwalk.h"

#include <initializer_list>
#include <optional>
#include <string>

/** The state option or VELBRANT_STATE, unless --no-password is given. */
std::optional<std::string> StateFor(const OptionParser& options);

/** The key material of the state or of --no-password; an error has been reported when it is empty. */
std::optional<KeyMaterial> KeyFromOptions(const OptionParser& options, CliIO& io);

/** Standard input serves one reader: two of them would each get a part. */
bool StandardInputTwice(std::initializer_list<bool> readers);

/** --method: Random X unless it says naive or adaptive; nullopt for any other word. */
std::optional<SteganoMethod> MethodOption(const OptionParser& options);
