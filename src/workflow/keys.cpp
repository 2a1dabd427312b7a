#include "workflow/keys.h"

#include "crypto/VCsha512.h"
#include "settings/settings.h"

#include <QSettings>
#include <QString>

std::unique_ptr<QSettings> WindowSettings()
{
    return std::make_unique<QSettings>(QString::fromLatin1(kSettingsOrganisation),
                                       QString::fromLatin1(kSettingsApplication));
}

KeyMaterial NoPasswordKey(const QSettings& settings)
{
    // Protects nothing: it only keeps the positions of a message hidden without a password from being trivial.
    return CalculateDigest(NoPasswordPhrase(settings));
}

KeyMaterial SteganoKey(bool usePassword, const std::function<KeyMaterial()>& diaryDigest, const QSettings& settings)
{
    return usePassword ? diaryDigest() : NoPasswordKey(settings);
}

std::vector<KeyMaterial> OtherKnownKeys(bool usePassword, const KeyMaterial& noPasswordKey,
                                        const std::optional<KeyMaterial>& diaryKey)
{
    std::vector<KeyMaterial> keys{noPasswordKey};
    // Under a diary's key, a message hidden without a password would stay readable to anyone; without a password, one
    // under the diary's key would stay readable to whoever holds the diary.
    if (!usePassword && diaryKey)
        keys.push_back(*diaryKey);
    return keys;
}
