#pragma once

#include "cli/command.h"
#include "cli/options.h"

#include <string>
#include <vector>

/** One IMAGE argument as a command that takes several sees it. */
struct PictureArgument
{
    const std::string& path;
    /** The name in messages and text lines (ShownName). */
    std::string shown;
    /** The name as given, "standard input" for "-": for JsonObject::fileName. */
    std::string name;
    /** "NAME: " before each text line when there are several pictures, else empty. */
    std::string prefix;
    bool json = false;
};

/** What became of one picture. */
enum class PictureResult {
    Done,
    NotDone,
    /** The picture could not be read: reported, and the reason handed back for its JSON line. */
    Unreadable,
};

/**
 * A command over IMAGE...: each name or "-" in turn, a JSON error line under --json for a picture that cannot be
 * read, and success only when every picture is done. --json must be among the flags.
 */
class ManyPicturesCommand : public Command
{
public:
    int execute(const std::vector<std::string>& args, CliIO& io) final;

protected:
    ManyPicturesCommand(std::vector<std::string> flags, std::vector<std::string> valued);
    /** What is wrong with the options; by default, "-" given more than once. Empty when nothing is. */
    virtual std::string usageProblem(const OptionParser& options) const;
    /** Work before the first picture; false when it failed (reported). */
    virtual bool prepare(const OptionParser& options, CliIO& io);
    /** reason: set when the picture is Unreadable. */
    virtual PictureResult onePicture(const OptionParser& options, const PictureArgument& picture, CliIO& io,
                                     std::string& reason) = 0;

private:
    std::vector<std::string> m_flags;
    std::vector<std::string> m_valued;
};
