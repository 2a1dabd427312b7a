#include "cli/clio.h"
#include "cli/command.h"
#include "cli/corewords.h"
#include "cli/stateoption.h"
#include "crypto/ciphertable.h"
#include "crypto/generalrandom.h"
#include "crypto/message.h"

#include <functional>
#include <memory>
#include <ostream>

namespace {

std::string CommonOptions()
{
    return "  --state FILE     state text whose diary gives the password (\"-\": standard input; default: the\n"
           "                   file VELBRANT_STATE names, else the start-up state)\n"
           "  --cipher NAME    " +
           CipherKeysText(" (default)") + "\n";
}

// What encrypt and decrypt share: usage, options, the input text, the cipher, the key and the answer.
class CryptCommand : public Command
{
public:
    std::string help() const final
    {
        return "Usage: velbrant-cli " + name() + " [--state FILE] [--cipher NAME] [FILE]\n" + description() +
               CommonOptions() + "Exit status: 0 " + name() + "ed, 1 refused or failed, 2 wrong usage.\n";
    }
    int execute(const std::vector<std::string>& args, CliIO& io) final
    {
        OptionParser options(name(), {}, {"--state", "--cipher"});
        if (!options.parse(args, io))
            return kExitUsage;
        if (const std::optional<int> refused = options.refuseArgumentsAfter(1, io))
            return *refused;
        const std::string cipherName = options.value("--cipher").value_or(Ciphers().front().key);
        const CipherEntry* entry = FindCipher(cipherName);
        if (!entry)
            return options.usageError(io, "unknown cipher '" + cipherName + "' (" + CipherKeysText() + ")");
        const std::unique_ptr<TVC_blockcipher128> cipher = entry->make();

        const std::string file = options.positional().empty() ? "-" : options.positional()[0];
        if (file == "-" && StatePath(options.value("--state")) == "-")
            return options.usageError(io, "standard input cannot give both the state and FILE");
        const std::optional<std::string> input =
            ReadInput(file, io, name() == "encrypt" ? "the text to encrypt" : "the cipher text");
        if (!input)
            return kExitFailed;
        const std::optional<Digest> digest = DigestForStateOption(options.value("--state"), io);
        if (!digest)
            return kExitFailed;
        return run(*cipher, *digest, *input, io, [&](const std::string& message) {
            if (file == "-")
                ReportError(io, message);
            else
                ReportAbout(io, ShownName(file), message);
        });
    }

protected:
    using Refusal = std::function<void(const std::string&)>;
    /** What help says after the usage line. */
    virtual std::string description() const = 0;
    virtual int run(TVC_blockcipher128& cipher, const Digest& digest, const std::string& input, CliIO& io,
                    const Refusal& refuse) = 0;

    /** The core's outcome: its text on standard output, or its refusal. */
    static int answer(bool ok, const std::string& message, const std::string& text, CliIO& io, const Refusal& refuse)
    {
        if (!ok) {
            refuse(message);
            return kExitFailed;
        }
        io.out << text;
        return kExitOk;
    }
};

class EncryptCommand final : public CryptCommand
{
public:
    std::string name() const override { return "encrypt"; }
    std::string summary() const override { return "encrypt a text into printable cipher text"; }

protected:
    std::string description() const override
    {
        return "Encrypts the bytes of FILE (standard input without FILE) as the Encrypt button does and\n"
               "prints the printable cipher text, its lines ended by line feeds.\n";
    }
    int run(TVC_blockcipher128& cipher, const Digest& digest, const std::string& input, CliIO& io,
            const Refusal& refuse) override
    {
        const EncryptOutcome outcome = EncryptMessage(cipher, digest, input, GeneralRandomSource());
        return answer(outcome.ok, CipherRefusalText(outcome.refusal), MessageForTerminal(outcome.printable) + '\n', io,
                      refuse);
    }
};

class DecryptCommand final : public CryptCommand
{
public:
    std::string name() const override { return "decrypt"; }
    std::string summary() const override { return "decrypt printable cipher text"; }

protected:
    std::string description() const override
    {
        return "Decrypts the printable cipher text in FILE (standard input without FILE) as the Decrypt\n"
               "button does, with line ends of any style, and writes the plain bytes unchanged.\n";
    }
    int run(TVC_blockcipher128& cipher, const Digest& digest, const std::string& input, CliIO& io,
            const Refusal& refuse) override
    {
        const DecryptOutcome outcome = DecryptMessage(cipher, digest, input);
        return answer(outcome.ok, CipherRefusalText(outcome.refusal), outcome.plain, io, refuse);
    }
};

} // namespace

VELBRANT_REGISTER_COMMAND(EncryptCommand);
VELBRANT_REGISTER_COMMAND(DecryptCommand);
