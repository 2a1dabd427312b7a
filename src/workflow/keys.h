#pragma once

#include "stegano/randomxwalk.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSettings;

/** The names the window gives itself, which name its settings file: the tool reads the same file by them. */
inline constexpr char kSettingsOrganisation[] = "Velbrant";
inline constexpr char kSettingsApplication[] = "Velbrant";

/** The window's settings file, opened by its names from a program that has other names. */
std::unique_ptr<QSettings> WindowSettings();

/** The digest of the no-password pass phrase these settings hold. */
KeyMaterial NoPasswordKey(const QSettings& settings);

/**
 * The key material of Insert, Extract and the read-back: the diary's digest when "Use password" is ticked, else the
 * no-password phrase's. diaryDigest is asked only in the first case, as it may compute the password.
 */
KeyMaterial SteganoKey(bool usePassword, const std::function<KeyMaterial()>& diaryDigest, const QSettings& settings);

/**
 * The keys besides the insert's own under which an old message is looked for: the no-password key, and the diary's
 * when it is not the insert's and the caller knows it (nullopt: no diary, or the untouched default one).
 */
std::vector<KeyMaterial> OtherKnownKeys(bool usePassword, const KeyMaterial& noPasswordKey,
                                        const std::optional<KeyMaterial>& diaryKey);
