#pragma once

/** The date separator of the C library's LC_TIME: the character after the first field of the short date format. */
char LocaleDateSeparator();

/** The decimal separator of the C library's LC_NUMERIC. */
char LocaleDecimalSeparator();
