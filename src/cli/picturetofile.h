#pragma once

#include "cli/command.h"
#include "cli/options.h"
#include "imageio/imageio.h"
#include "imaging/picture.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

/** Where a picture goes: checked before any work, so that a refused name costs nothing. "-" is standard output. */
struct OutputTarget
{
    std::string path;
    ImageFormat format = ImageFormat::Png;
    bool force = false; // an existing OUT may be replaced
};

/** exit holds the code to return when the target is refused. */
std::optional<OutputTarget> CheckOutput(const OptionParser& options, const std::string& path, CliIO& io, int& exit);

/** The PNG file of the picture, for standard output. */
std::optional<QByteArray> EncodePng(const Picture& picture, CliIO& io);

/** Writes bytes to standard output; false, reported, when they cannot go out. */
bool Emit(const QByteArray& bytes, CliIO& io);

/**
 * Saves the picture to the checked target, read back whole before it takes the name; an exit code. readBackLead,
 * given when the picture holds the message just inserted, comes before the reason a file that does not give the
 * picture back is refused.
 */
int Save(const Picture& picture, const OutputTarget& target, CliIO& io, const std::string& readBackLead = {});

/**
 * A command that makes OUT from IMAGE. The options, the two names, the command's own usage and OUT are checked
 * before any work, so that a refused call costs nothing.
 */
class PictureToFileCommand : public Command
{
public:
    int execute(const std::vector<std::string>& args, CliIO& io) final;

protected:
    PictureToFileCommand(std::vector<std::string> flags, std::vector<std::string> valued);
    /** What is wrong with the command's own options; empty when nothing is. */
    virtual std::string usageProblem(const OptionParser& options) const = 0;
    /** target is OUT as checked, never null. */
    virtual int run(const OptionParser& options, const std::string& image, const OutputTarget* target, CliIO& io) = 0;

private:
    std::vector<std::string> m_flags;
    std::vector<std::string> m_valued;
};
