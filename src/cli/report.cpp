#include "cli/report.h"

#include "files/utf8.h"

#include <cstdint>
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

namespace {
// A control character of C0, DEL or C1 (the last as UTF-8): a terminal would act on it.
bool IsControl(std::string_view name, std::size_t at, std::size_t length)
{
    const auto lead = static_cast<uint8_t>(name[at]);
    if (length == 1)
        return lead < 0x20 || lead == 0x7F;
    return length == 2 && lead == 0xC2 && static_cast<uint8_t>(name[at + 1]) < 0xA0;
}

std::string Escaped(uint8_t byte)
{
    switch (byte) {
    case '\a':
        return "\\a";
    case '\b':
        return "\\b";
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\v':
        return "\\v";
    case '\f':
        return "\\f";
    case '\r':
        return "\\r";
    default:
        return {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                static_cast<char>('0' + (byte & 7))};
    }
}
} // namespace

std::string QuotedName(std::string_view name)
{
    bool plain = true;
    for (std::size_t i = 0; i < name.size() && plain;) {
        const std::size_t n = Utf8SequenceLength(name, i);
        plain = n != 0 && !IsControl(name, i, n);
        i += n;
    }
    if (plain)
        return std::string(name);
    // As GNU ls --quoting-style=shell-escape: the name in single quotes, each byte a terminal must not get as
    // $'\ooo' between them, so that a shell given the text gets the very bytes back.
    std::string out = "'";
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t n = Utf8SequenceLength(name, i);
        if (n == 0 || IsControl(name, i, n)) {
            const std::size_t bytes = n == 0 ? 1 : n;
            out += "'$'";
            for (std::size_t b = 0; b < bytes; ++b)
                out += Escaped(static_cast<uint8_t>(name[i + b]));
            out += "''";
            i += bytes;
            continue;
        }
        if (name[i] == '\'')
            out += "'\\''";
        else
            out.append(name.substr(i, n));
        i += n;
    }
    out += '\'';
    // An escape at the end leaves an empty pair of quotes after it.
    if (out.size() > 3 && out.compare(out.size() - 3, 3, "'''") == 0)
        out.resize(out.size() - 2);
    return out;
}

std::string ShownName(const std::string& argument)
{
    return argument == "-" ? "standard input" : QuotedName(argument);
}
