#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/** A JSON string literal, quotes included; bytes that are not UTF-8 become U+FFFD. */
std::string JsonString(std::string_view text);

/**
 * A number with enough digits that a reader gets the very double back, with "." whatever the locale; null when it is
 * not finite.
 */
std::string JsonNumber(double value);

/** One JSON object in the tool's one look, no spaces between the parts; keys in the order they are added. */
class JsonObject
{
public:
    /** json is already a JSON value: a number, an object, true or false. */
    JsonObject& raw(std::string_view key, std::string_view json);
    JsonObject& text(std::string_view key, std::string_view value) { return raw(key, JsonString(value)); }
    JsonObject& number(std::string_view key, double value) { return raw(key, JsonNumber(value)); }
    JsonObject& integer(std::string_view key, int64_t value);
    JsonObject& boolean(std::string_view key, bool value) { return raw(key, value ? "true" : "false"); }
    JsonObject& object(std::string_view key, const JsonObject& value) { return raw(key, value.str()); }
    /**
     * A file name, which is bytes: key as text (U+FFFD for each byte that is not UTF-8), and when the name is not
     * UTF-8 also key + "_bytes", the name's bytes in Base64, so that no two names read alike.
     */
    JsonObject& fileName(std::string_view key, std::string_view name);
    std::string str() const { return m_json + '}'; }

private:
    std::string m_json = "{";
};

/** The JSON line of a picture a command could not read: {"image":NAME,"error":REASON}, image as fileName gives it. */
inline std::string JsonErrorLine(std::string_view image, std::string_view reason)
{
    return JsonObject().fileName("image", image).text("error", reason).str();
}
