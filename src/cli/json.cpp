#include "cli/json.h"

#include "crypto/base64.h"
#include "files/utf8.h"

#include <charconv>
#include <cmath>
#include <cstdint>

std::string JsonString(std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8SequenceLength(text, i);
        if (n == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        const char c = text[i];
        if (n > 1) {
            out.append(text.substr(i, n));
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += hex[(c >> 4) & 0xF];
            out += hex[c & 0xF];
        } else {
            out += c;
        }
        i += n;
    }
    return out + "\"";
}

std::string JsonNumber(double value)
{
    // JSON has no NaN or infinity; printf would write nan or inf, which no reader takes.
    if (!std::isfinite(value))
        return "null";
    // to_chars ignores the locale, which would give printf a decimal comma. 17 digits as %.17g gives them.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17).ptr;
    return std::string(text, end);
}

JsonObject& JsonObject::integer(std::string_view key, int64_t value)
{
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return raw(key, std::string_view(text, static_cast<std::size_t>(end - text)));
}

JsonObject& JsonObject::fileName(std::string_view key, std::string_view name)
{
    text(key, name);
    if (!IsUtf8Text(name))
        raw(std::string(key) + "_bytes", JsonString(Base64Encode(name)));
    return *this;
}

JsonObject& JsonObject::raw(std::string_view key, std::string_view json)
{
    if (m_json.size() > 1)
        m_json += ',';
    m_json += JsonString(key);
    m_json += ':';
    m_json += json;
    return *this;
}
