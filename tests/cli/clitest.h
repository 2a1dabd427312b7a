#pragma once

#include "cli/command.h"
#include "support/tempfolder.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

// Runs the command line in process, so a test sees exactly what a user would see on each stream.
struct CliRun
{
    int rc;
    std::string out;
    std::string err;
};

inline CliRun Cli(const std::vector<std::string>& args, const std::string& input = "")
{
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    CliIO io{in, out, err};
    const int rc = RunCli(args, io);
    return {rc, out.str(), err.str()};
}

// Failures must say why in a single line ended by LF.
inline bool OneLine(const std::string& s)
{
    return !s.empty() && s.back() == '\n' && std::count(s.begin(), s.end(), '\n') == 1;
}

// What the tool says about one file: each line of the message after "velbrant-cli: NAME: ".
inline std::string Said(const std::string& name, const std::string& lines)
{
    std::string out;
    for (std::size_t start = 0; start < lines.size();) {
        const std::size_t end = lines.find('\n', start);
        out += "velbrant-cli: " + name + ": " + lines.substr(start, end - start) + "\n";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}
