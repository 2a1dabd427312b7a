#include "cli/clio.h"
#include "cli/command.h"
#include "cli/stateoption.h"
#include "crypto/VCrijndael.h"
#include "crypto/VCserpent.h"
#include "crypto/VCtwofish.h"
#include "crypto/generalrandom.h"
#include "crypto/message.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <ostream>

namespace {

std::unique_ptr<TVC_blockcipher128> MakeCipher(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name == "rijndael")
        return std::make_unique<TVC_rijndael>();
    if (name == "twofish")
        return std::make_unique<TVC_twofish>();
    if (name == "serpent")
        return std::make_unique<TVC_serpent>();
    return nullptr;
}

const char kCommonOptions[] =
    "  --state FILE     state text whose diary gives the password (\"-\": standard input; default: the\n"
    "                   file VELBRANT_STATE names, else the start-up state)\n"
    "  --cipher NAME    rijndael (default), twofish or serpent\n";

// What encrypt and decrypt share: options, the input text, the cipher and the key.
class CryptCommand : public Command
{
public:
    int execute(const std::vector<std::string>& args, CliIO& io) final
    {
        OptionParser options(name(), {}, {"--state", "--cipher"});
        if (!options.parse(args, io))
            return kExitUsage;
        if (options.positional().size() > 1)
            return options.usageError(io, "unexpected argument '" + options.positional()[1] + "'");
        const std::string cipherName = options.value("--cipher").value_or("rijndael");
        const std::unique_ptr<TVC_blockcipher128> cipher = MakeCipher(cipherName);
        if (!cipher)
            return options.usageError(io, "unknown cipher '" + cipherName + "' (rijndael, twofish or serpent)");

        const std::string file = options.positional().empty() ? "-" : options.positional()[0];
        if (file == "-" && StatePath(options.value("--state")) == "-")
            return options.usageError(io, "standard input cannot give both the state and FILE");
        const std::optional<std::string> input = ReadInput(file, io);
        if (!input)
            return kExitFailed;
        const std::optional<Digest> digest = DigestForStateOption(options.value("--state"), io);
        if (!digest)
            return kExitFailed;
        return run(*cipher, *digest, *input, io, [&](const std::string& message) {
            if (file == "-")
                ReportError(io, message);
            else
                ReportAbout(io, file, message);
        });
    }

protected:
    using Refusal = std::function<void(const std::string&)>;
    virtual int run(TVC_blockcipher128& cipher, const Digest& digest, const std::string& input, CliIO& io,
                    const Refusal& refuse) = 0;
};

class EncryptCommand final : public CryptCommand
{
public:
    std::string name() const override { return "encrypt"; }
    std::string summary() const override { return "encrypt a text into printable cipher text"; }
    std::string help() const override
    {
        return std::string("Usage: velbrant-cli encrypt [--state FILE] [--cipher NAME] [FILE]\n"
                           "Encrypts the bytes of FILE (standard input without FILE) as the Encrypt button does and\n"
                           "prints the printable cipher text, its lines ended by line feeds.\n") +
               kCommonOptions;
    }

protected:
    int run(TVC_blockcipher128& cipher, const Digest& digest, const std::string& input, CliIO& io,
            const Refusal& refuse) override
    {
        const EncryptOutcome outcome = EncryptMessage(cipher, digest, input, GeneralRandomSource());
        if (!outcome.ok) {
            refuse(outcome.message);
            return kExitFailed;
        }
        io.out << MessageForTerminal(outcome.printable) << '\n';
        return kExitOk;
    }
};

class DecryptCommand final : public CryptCommand
{
public:
    std::string name() const override { return "decrypt"; }
    std::string summary() const override { return "decrypt printable cipher text"; }
    std::string help() const override
    {
        return std::string("Usage: velbrant-cli decrypt [--state FILE] [--cipher NAME] [FILE]\n"
                           "Decrypts the printable cipher text in FILE (standard input without FILE) as the Decrypt\n"
                           "button does, with line ends of any style, and writes the plain bytes unchanged.\n") +
               kCommonOptions;
    }

protected:
    int run(TVC_blockcipher128& cipher, const Digest& digest, const std::string& input, CliIO& io,
            const Refusal& refuse) override
    {
        const DecryptOutcome outcome = DecryptMessage(cipher, digest, input);
        if (!outcome.ok) {
            refuse(outcome.message);
            return kExitFailed;
        }
        io.out << outcome.plain;
        return kExitOk;
    }
};

} // namespace

VELBRANT_REGISTER_COMMAND(EncryptCommand);
VELBRANT_REGISTER_COMMAND(DecryptCommand);
