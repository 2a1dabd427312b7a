#pragma once

#include <string>

class QSettings;

/**
 * The no-password pass phrase that settings hold (kNoPasswordPhraseKey), or kDefaultNoPasswordPhrase when they hold
 * none. The window passes its own settings, the tool the window's settings file by name.
 */
std::string NoPasswordPhrase(const QSettings& settings);
