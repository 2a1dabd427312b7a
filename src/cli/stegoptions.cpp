#include "cli/stegoptions.h"

#include "cli/stateoption.h"
#include "crypto/VCsha512.h"
#include "settings/settings.h"
#include "stegano/adaptive.h"
#include "stegano/stegano.h"

#include <QSettings>
#include <QString>

#include <algorithm>

std::optional<std::string> StateFor(const OptionParser& options)
{
    return options.flag("--no-password") ? std::nullopt : StatePath(options.value("--state"));
}

std::optional<KeyMaterial> KeyFromOptions(const OptionParser& options, CliIO& io)
{
    if (!StateFor(options))
        return NoPasswordKey();
    return DigestForStateOption(options.value("--state"), io);
}

KeyMaterial NoPasswordKey()
{
    // The window's settings file, so that the tool finds what the window hid without a password, and the other way
    // round.
    return CalculateDigest(NoPasswordPhrase(QSettings(QStringLiteral("Velbrant"), QStringLiteral("Velbrant"))));
}

bool StandardInputTwice(std::initializer_list<bool> readers)
{
    return std::count(readers.begin(), readers.end(), true) > 1;
}

std::optional<SteganoMethod> MethodOption(const OptionParser& options)
{
    const std::optional<std::string> m = options.value("--method");
    return m ? MethodFromKey(*m) : SteganoMethod::RandomX;
}

int64_t Capacity(int32_t width, int32_t height, SteganoMethod method)
{
    switch (method) {
    case SteganoMethod::Naive:
        return TNaiveStegano::CapacityFor(width, height);
    case SteganoMethod::RandomX:
        return TRandomXStegano::CapacityFor(width, height);
    case SteganoMethod::Adaptive:
        break;
    }
    return AdaptiveCapacity(width, height);
}
