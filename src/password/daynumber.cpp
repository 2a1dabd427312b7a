#include "password/password.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <system_error>

EConvertError::EConvertError(ConvertProblem problem, std::string text)
    // what() is for a caller that does not word the problem itself, such as a handler's last guard.
    : std::runtime_error(
          "'" + text +
          (problem == ConvertProblem::NotADate ? "' is not a valid date" : "' is not a valid floating point value")),
      m_problem(problem), m_text(std::move(text))
{
}

namespace {
constexpr long long kMsecPerDay = 86400000;

// Days from 1 January 1970 in the proleptic Gregorian calendar (H. Hinnant, "chrono-Compatible Low-Level
// Date Algorithms", days_from_civil).
constexpr long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& year, int& month, int& day)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (month <= 2));
}

// constexpr: day numbers are computed during the static initialisation of other units too.
constexpr long long kEpochOffset = daysFromCivil(1899, 12, 30);

[[noreturn]] void notAFloat(std::string_view text)
{
    throw EConvertError(ConvertProblem::NotAFloat, std::string(text));
}
} // namespace

double DayNumberFromDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const long long days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochOffset;
    const double time = ((hour * 60.0 + minute) * 60.0 + second + msec / 1000.0) / 86400.0;
    return days < 0 ? static_cast<double>(days) - time : static_cast<double>(days) + time;
}

CivilDateTime DateTimeFromDayNumber(double dayNumber)
{
    constexpr long long kFirstDay = static_cast<long long>(kDayNumberLowerBound) + 1;
    constexpr long long kLastDay = static_cast<long long>(kDayNumberUpperBound) - 1;
    long long days = 0;
    long long msOfDay = 0;
    if (!(dayNumber > kDayNumberLowerBound)) {
        days = kFirstDay;
        msOfDay = kMsecPerDay - 1;
    } else if (!(dayNumber < kDayNumberUpperBound)) {
        days = kLastDay;
        msOfDay = kMsecPerDay - 1;
    } else {
        // Round the whole value to the millisecond first, so 23:59:59.9996 becomes the next midnight.
        const long long total = std::llround(dayNumber * static_cast<double>(kMsecPerDay));
        days = total / kMsecPerDay;
        msOfDay = total % kMsecPerDay;
        if (msOfDay < 0)
            msOfDay = -msOfDay;
        if (days < kFirstDay || days > kLastDay) {
            days = days < kFirstDay ? kFirstDay : kLastDay;
            msOfDay = kMsecPerDay - 1;
        }
    }
    CivilDateTime t{};
    civilFromDays(days + kEpochOffset, t.year, t.month, t.day);
    t.msec = static_cast<int>(msOfDay % 1000);
    t.second = static_cast<int>(msOfDay / 1000 % 60);
    t.minute = static_cast<int>(msOfDay / 60000 % 60);
    t.hour = static_cast<int>(msOfDay / 3600000);
    return t;
}

double CurrentDayNumber()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DayNumberFromDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                 local.tm_sec);
}

std::string FormatDayNumber(double dayNumber, char decimalSeparator)
{
    if (dayNumber == 0 || !std::isfinite(dayNumber))
        return "0";
    // 15 significant digits as d.dddddddddddddde±x; to_chars ignores the C locale.
    char buffer[64];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, dayNumber, std::chars_format::scientific, 14);
    const std::string sci(buffer, res.ptr);
    const std::size_t ePos = sci.find('e');
    const bool negative = sci[0] == '-';
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i) {
        if (sci[i] != '.')
            digits.push_back(sci[i]);
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int exponent = std::stoi(sci.substr(ePos + 1));

    std::string out = negative ? "-" : "";
    if (exponent >= 15 || exponent < -4) {
        out += digits[0];
        if (digits.size() > 1) {
            out += decimalSeparator;
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
    } else if (exponent < 0) {
        out += '0';
        out += decimalSeparator;
        out += std::string(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else {
        const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            out += digits + std::string(whole - digits.size(), '0');
        } else {
            out += digits.substr(0, whole);
            out += decimalSeparator;
            out += digits.substr(whole);
        }
    }
    return out;
}

double ParseDayNumber(std::string_view text, char decimalSeparator)
{
    std::string_view s = text;
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);

    // Rebuild the number in the one form from_chars reads: [-]digits[.digits][e[-]digits].
    std::string plain;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-')
            plain.push_back('-');
        ++i;
    }
    bool mantissaDigits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        plain.push_back(s[i++]);
        mantissaDigits = true;
    }
    if (i < s.size() && s[i] == decimalSeparator) {
        plain.push_back('.');
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            plain.push_back(s[i++]);
            mantissaDigits = true;
        }
    }
    if (!mantissaDigits)
        notAFloat(text);
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        plain.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            if (s[i] == '-')
                plain.push_back('-');
            ++i;
        }
        bool exponentDigits = false;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            plain.push_back(s[i++]);
            exponentDigits = true;
        }
        if (!exponentDigits)
            notAFloat(text);
    }
    if (i != s.size())
        notAFloat(text);

    double value = 0;
    const auto res = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (res.ec != std::errc() || res.ptr != plain.data() + plain.size() || !std::isfinite(value))
        notAFloat(text);
    if (!(value > kDayNumberLowerBound && value < kDayNumberUpperBound))
        throw EConvertError(ConvertProblem::NotADate, std::string(text));
    return value;
}
