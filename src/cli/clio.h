#pragma once

#include "cli/command.h"

#include <optional>
#include <string>
#include <vector>

/** Reads the whole file, or standard input when path is empty or "-". On failure says why on io.err. */
std::optional<std::string> ReadInput(const std::string& path, CliIO& io, std::size_t maxBytes = 256u << 20);

/** Writes data to path through a save file: an existing file is replaced only when the write succeeded. */
bool WriteOutputFile(const std::string& path, const std::string& data, CliIO& io);

/**
 * Small option parser: options given as "--name" (flags) or "--name VALUE".
 * Unknown options and missing values are usage errors, reported on io.err.
 */
class OptionParser
{
public:
    OptionParser(std::string command, std::vector<std::string> flags, std::vector<std::string> valued);
    /** False on a usage error (already reported). */
    bool parse(const std::vector<std::string>& args, CliIO& io);
    bool flag(const std::string& name) const;
    std::optional<std::string> value(const std::string& name) const;
    const std::vector<std::string>& positional() const { return m_positional; }
    /** Reports a usage error for this command. */
    int usageError(CliIO& io, const std::string& reason) const;

private:
    std::string m_command;
    std::vector<std::string> m_flags;
    std::vector<std::string> m_valued;
    std::vector<std::string> m_setFlags;
    std::vector<std::pair<std::string, std::string>> m_values;
    std::vector<std::string> m_positional;
};
