#include "cli/report.h"

#include <ostream>

namespace {
void Write(CliIO& io, const std::string& prefix, const std::string& message)
{
    std::size_t start = 0;
    while (true) {
        const std::size_t end = message.find_first_of("\r\n", start);
        io.err << prefix << message.substr(start, end - start) << '\n';
        if (end == std::string::npos)
            break;
        start = end + (message.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (start >= message.size())
            break;
    }
}
} // namespace

void ReportError(CliIO& io, const std::string& message)
{
    Write(io, "velbrant-cli: ", message);
}

void ReportAbout(CliIO& io, const std::string& name, const std::string& message)
{
    Write(io, "velbrant-cli: " + name + ": ", message);
}

void InformAbout(CliIO& io, const std::string& name, const std::string& message)
{
    if (!io.quiet)
        ReportAbout(io, name, message);
}

std::string ReasonAfter(const std::string& message, const std::string& prefix)
{
    std::string reason = message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
    if (!reason.empty() && reason.back() == '.')
        reason.pop_back();
    return reason;
}

std::string ShownName(const std::string& argument)
{
    return argument == "-" ? "standard input" : argument;
}
