#include "password/localeseparators.h"

#include <langinfo.h>

#include <cstring>

namespace {
bool usableSeparator(char c)
{
    // A byte of a multi-byte character would put a broken character into the password text.
    return c >= ' ' && c < 0x7F;
}
} // namespace

char LocaleDateSeparator()
{
    return DateSeparatorFromFormat(nl_langinfo(D_FMT));
}

char DateSeparatorFromFormat(const char* format)
{
    const char* p = format ? std::strchr(format, '%') : nullptr;
    if (!p)
        return '/';
    ++p;
    // Flags, width and the E/O modifiers of strftime come before the conversion letter.
    while (*p && std::strchr("_-0^#EO123456789", *p))
        ++p;
    if (*p == 'D')
        return '/';
    if (*p == 'F')
        return '-';
    if (!*p)
        return '/';
    const char next = p[1];
    return usableSeparator(next) && next != '%' ? next : '/';
}

char LocaleDecimalSeparator()
{
    const char* radix = nl_langinfo(RADIXCHAR);
    if (!radix || std::strlen(radix) != 1 || radix[0] == ' ' || !usableSeparator(radix[0]))
        return '.';
    return radix[0];
}
