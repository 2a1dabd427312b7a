/*
 * Runs a command over a list of pictures, one after another, and leaves the work on each to the
 * derived class's onePicture. Parsing, the usage check and prepare come first, and a failure in
 * one of them returns before onePicture is called at all. A picture that fails does not stop the
 * loop; it only turns the exit code into kExitFailed.
 */
#include "cli/manypictures.h"

#include "cli/json.h"
#include "cli/report.h"

#include <algorithm>
#include <ostream>
#include <utility>

ManyPicturesCommand::ManyPicturesCommand(std::vector<std::string> flags, std::vector<std::string> valued)
    : m_flags(std::move(flags)), m_valued(std::move(valued))
{
}

// An override replaces this check, so it has to call this version to keep refusing a second "-".
std::string ManyPicturesCommand::usageProblem(const OptionParser& options) const
{
    const std::vector<std::string>& images = options.positional();
    if (std::count(images.begin(), images.end(), "-") > 1)
        return "standard input can give only one IMAGE";
    return {};
}

bool ManyPicturesCommand::prepare(const OptionParser&, CliIO&)
{
    return true;
}

int ManyPicturesCommand::execute(const std::vector<std::string>& args, CliIO& io)
{
    OptionParser options(name(), m_flags, m_valued);
    if (!options.parse(args, io))
        return kExitUsage;
    const std::vector<std::string>& images = options.positional();
    if (images.empty())
        return options.usageError(io, "expected IMAGE");
    if (const std::string problem = usageProblem(options); !problem.empty())
        return options.usageError(io, problem);
    if (!prepare(options, io))
        return kExitFailed;
    const bool json = options.flag("--json");
    bool all = true;
    for (const std::string& image : images) {
        // path is a reference into the positional arguments held by options, so a PictureArgument
        // must not outlive this call.
        PictureArgument picture{image, ShownName(image), image == "-" ? "standard input" : image, {}, json};
        if (images.size() > 1)
            picture.prefix = picture.shown + ": ";
        std::string reason;
        const PictureResult result = onePicture(options, picture, io, reason);
        all = all && result == PictureResult::Done;
        if (result == PictureResult::Unreadable && json)
            io.out << JsonErrorLine(picture.name, reason) << '\n';
    }
    return all ? kExitOk : kExitFailed;
}
