#pragma once

#include "cli/command.h"
#include "cli/options.h"
#include "cli/report.h"

#include <optional>
#include <string>
#include <vector>

/** Reads the whole file, or standard input when path is empty or "-". On failure says why on io.err. */
std::optional<std::string> ReadInput(const std::string& path, CliIO& io, std::size_t maxBytes = 256u << 20);

/** Writes data to path through a save file: an existing file is replaced only when the write succeeded. */
bool WriteOutputFile(const std::string& path, const std::string& data, CliIO& io);
