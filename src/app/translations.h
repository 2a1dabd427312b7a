#pragma once

class QLocale;

// Installs Qt's own translation and Velbrant's for the locale's languages, in place of any installed before; with
// none found the window speaks English. True when Velbrant's own translation was found.
bool LoadTranslations(const QLocale& locale);

// Removes them again: the window speaks English.
void UnloadTranslations();
