#include "password/password.h"

namespace {
char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}
} // namespace

std::string LookupStateValue(const StateLines& state, std::string_view key)
{
    for (const std::string& line : state) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        if (equalsIgnoringCase(std::string_view(line).substr(0, eq), key))
            return line.substr(eq + 1);
    }
    return {};
}

std::string DefaultPasswordCode(std::string_view name)
{
    const Digest d = CalculateDigest(name);
    std::string code(13, ' ');
    for (std::size_t i = 0; i < code.size(); ++i)
        code[i] = kPasswordAlphabet[d[i] % kPasswordAlphabet.size()];
    return code;
}

std::string GetPasswordCode(const StateLines& state, std::string_view name)
{
    std::string code = LookupStateValue(state, name);
    if (code.empty())
        return DefaultPasswordCode(name);
    return code;
}
