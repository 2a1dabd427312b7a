#pragma once

#include "crypto/VCsha512.h"
#include "password/items.h"

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

/** The lines of the state text, in order. */
using StateLines = std::vector<std::string>;

/**
 * The setting (a QSettings key of the window and the tool) that holds the pass phrase whose digest stands in for the
 * password when "Use password" is off, and its value when unset.
 */
inline constexpr char kNoPasswordPhraseKey[] = "Steganography/NoPasswordPhrase";
inline constexpr char kDefaultNoPasswordPhrase[] = "meadows";

/** The password alphabet: 74 printable ASCII characters, no space and no "=". */
extern const std::array<char, 74> kPasswordAlphabet;

/** Why a state value that must be a number was refused. */
enum class ConvertProblem { NotAFloat, NotADate };

/** Raised when a state value that must be a number is not one; the front ends word problem() and text(). */
class EConvertError : public std::runtime_error
{
public:
    EConvertError(ConvertProblem problem, std::string text);
    ConvertProblem problem() const { return m_problem; }
    /** The value as the state gave it. */
    const std::string& text() const { return m_text; }

private:
    ConvertProblem m_problem;
    std::string m_text;
};

/** What the password is made of, as the controls show it. */
struct DiaryValues
{
    std::array<bool, kPasswordItemCount> ticked{}; ///< by item index; spin-edit slots are unused
    std::string temperatureText = "21";
    std::string howManyText = "0";
    std::string commonPhrase = "velbrant";
    double calendar = 0;              ///< day number of the calendar's date and time
    std::string caption = "Velbrant"; ///< window caption, kept in the state text

    bool isTicked(std::string_view name) const;
};

/** Value of key in the state lines: first line whose name matches, case ignored; "" when none. */
std::string LookupStateValue(const StateLines& state, std::string_view key);

/** 13 alphabet characters from the digest of the name (bytes 0..12). */
std::string DefaultPasswordCode(std::string_view name);

/** The code the state holds for the box, else its default code. */
std::string GetPasswordCode(const StateLines& state, std::string_view name);

/** "_yyyy/mm/dd_" of the day number, with the given date separator in place of "/". */
std::string CalendarPart(double dayNumber, char dateSeparator);

/** Common phrase, optional date part, then the codes of ticked boxes and the spin-edit texts in component order. */
std::string BuildPasswordText(const DiaryValues& diary, const StateLines& state, char dateSeparator);

/** The three forms of one password. */
struct PasswordResult
{
    Digest digest{};      ///< SHA-512 of the password text
    std::string password; ///< 32 alphabet characters
    std::string hex;      ///< 64 upper-case hex digits
};

/** Hashes BuildPasswordText and derives the password and its hex form. */
PasswordResult CalculatePassword(const DiaryValues& diary, const StateLines& state, char dateSeparator);

/** 32 characters: alphabet entry of digest byte k modulo 74, k = 0..31. */
std::string PasswordFromDigest(const Digest& digest);

/** 64 upper-case hex digits of digest bytes 0..31. */
std::string PasswordHexFromDigest(const Digest& digest);

/** Bit set of the ticked boxes of a diary page, one bit per tab position. */
int32_t PageChecksum(int page, const DiaryValues& diary);

/**
 * A spin edit's value from a state text: optional sign and decimal digits, surrounding spaces ignored,
 * clamped into minimum..maximum. nullopt when the text is not an integer.
 */
std::optional<int> ParseSpinValue(std::string_view text, int minimum, int maximum);

double CelsiusToFahrenheit(double x);
double FahrenheitToCelsius(double x);

/** Day numbers of dates in years 1..9999 lie strictly between these two. */
constexpr double kDayNumberLowerBound = -693594.0;
constexpr double kDayNumberUpperBound = 2958466.0;

/**
 * Days since 30 December 1899, the time of day as the fraction. Before that day the fraction still
 * counts forwards from midnight: 29 December 1899 06:00 is -1.25.
 */
double DayNumberFromDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0);

struct CivilDateTime
{
    int year, month, day, hour, minute, second, msec;
};
/** Rounded to the millisecond; a value outside years 1..9999 (or not finite) gives the nearer end. */
CivilDateTime DateTimeFromDayNumber(double dayNumber);

/** The day number of the local date and time now. */
double CurrentDayNumber();

/** General format, 15 significant digits, the given decimal separator. */
std::string FormatDayNumber(double dayNumber, char decimalSeparator);

/**
 * Reads a day number written with the given decimal separator, spaces around it allowed. Raises
 * EConvertError "'<text>' is not a valid floating point value" for anything else (the empty text too),
 * and "'<text>' is not a valid date" for a number outside years 1..9999.
 */
double ParseDayNumber(std::string_view text, char decimalSeparator);

/** The state text of the diary; codes are looked up in the previous state. */
StateLines BuildStateText(const DiaryValues& diary, const StateLines& previous, char decimalSeparator);

/** The default state: no box ticked, the current spin-edit texts, default codes. */
StateLines MakeDefaultState(const std::string& temperatureText, const std::string& howManyText);

/** Each line followed by LF. */
std::string JoinStateText(const StateLines& state);

/** Lines end at CR, LF or CR LF. */
StateLines SplitStateText(std::string_view text);
