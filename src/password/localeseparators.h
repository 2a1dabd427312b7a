#pragma once

/** The date separator of the C library's LC_TIME: the character after the first field of the short date format. */
char LocaleDateSeparator();

/** The decimal separator of the C library's LC_NUMERIC. */
char LocaleDecimalSeparator();

/** The character after the first conversion of a strftime date format; "/" when there is no usable one. */
char DateSeparatorFromFormat(const char* format);
