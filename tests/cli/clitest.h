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
