/*
 * Reads one file, or standard input, whole into memory and writes its SHA-512 digest as one line
 * of hexadecimal digits. Wrong arguments end the command before input is read, and the line is
 * built complete before it goes out, so a failed read leaves standard output empty. The registrar
 * object on the last line adds the command during static initialisation.
 */
#include "cli/clio.h"
#include "cli/command.h"
#include "crypto/VCsha512.h"

#include <ostream>

namespace {
class DigestCommand final : public Command
{
public:
    std::string name() const override { return "digest"; }
    std::string summary() const override { return "print the SHA-512 digest of a file"; }
    std::string help() const override
    {
        return "Usage: velbrant-cli digest [FILE]\n"
               "Prints the SHA-512 digest of the bytes of FILE (standard input without FILE or with \"-\")\n"
               "as 128 lower-case hexadecimal digits.\n"
               "Exit status: 0 printed, 1 FILE could not be read, 2 wrong usage.\n";
    }
    int execute(const std::vector<std::string>& args, CliIO& io) override
    {
        OptionParser options(name(), {}, {});
        if (!options.parse(args, io))
            return kExitUsage;
        if (const std::optional<int> refused = options.refuseArgumentsAfter(1, io))
            return *refused;
        const std::optional<std::string> data =
            ReadInput(options.positional().empty() ? std::string() : options.positional()[0], io, "the bytes");
        if (!data)
            return kExitFailed;
        static const char hex[] = "0123456789abcdef";
        std::string line;
        for (const uint8_t b : CalculateDigest(*data)) {
            // High half first, so each byte gives two digits in reading order: 0xAF gives 10, then
            // 15, and so "af".
            line += hex[b >> 4];
            line += hex[b & 15];
        }
        io.out << line << '\n';
        return kExitOk;
    }
};
} // namespace

VELBRANT_REGISTER_COMMAND(DigestCommand);
