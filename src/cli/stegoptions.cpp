#include "cli/stegoptions.h"

#include "cli/stateoption.h"
#include "workflow/keys.h"

#include <QSettings>

#include <algorithm>

std::optional<std::string> StateFor(const OptionParser& options)
{
    return options.flag("--no-password") ? std::nullopt : StatePath(options.value("--state"));
}

std::optional<KeyMaterial> KeyFromOptions(const OptionParser& options, CliIO& io)
{
    std::optional<KeyMaterial> diary;
    if (StateFor(options)) {
        diary = DigestForStateOption(options.value("--state"), io);
        if (!diary)
            return std::nullopt;
    }
    // The window's settings file, so that the tool finds what the window hid without a password, and the other way
    // round.
    return SteganoKey(
        diary.has_value(), [&] { return *diary; }, *WindowSettings());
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
