#include "settings/settings.h"

#include "password/password.h"

#include <QSettings>
#include <QString>

std::string NoPasswordPhrase(const QSettings& settings)
{
    return settings.value(QLatin1String(kNoPasswordPhraseKey), QLatin1String(kDefaultNoPasswordPhrase))
        .toString()
        .toStdString();
}
