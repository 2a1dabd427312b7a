/*
 * Runs the stored-vector tests of the hash and of the ciphers in the cipher table, and prints one
 * result line for each. The tests are gathered in one list first, so a cipher added to the table
 * is run and printed without a change here. The exit code sums up the results.
 */
#include "cli/clio.h"
#include "cli/command.h"
#include "crypto/VCsha512.h"
#include "crypto/ciphertable.h"

#include <ostream>
#include <vector>

namespace {
class SelftestCommand final : public Command
{
public:
    std::string name() const override { return "selftest"; }
    std::string summary() const override { return "check SHA-512 and the three ciphers against stored vectors"; }
    std::string help() const override
    {
        return "Usage: velbrant-cli selftest\n"
               "Runs the built-in self-test of SHA-512, Rijndael, Twofish and Serpent and prints one line\n"
               "for each, \"ok\" or \"FAILED\".\n"
               "Exit status: 0 all four passed, 1 one failed, 2 wrong usage.\n";
    }
    int execute(const std::vector<std::string>& args, CliIO& io) override
    {
        OptionParser options(name(), {}, {});
        if (!options.parse(args, io))
            return kExitUsage;
        if (const std::optional<int> refused = options.refuseArgumentsAfter(0, io))
            return *refused;
        struct SelfTest
        {
            // Both members are plain pointers; the caption text must outlive the list, which does
            // not copy it.
            const char* name;
            bool (*run)();
        };
        std::vector<SelfTest> tests = {{"SHA512", &TVC_sha512::RunSelfTest}};
        for (const CipherEntry& cipher : Ciphers())
            tests.push_back({cipher.caption, cipher.selfTest});
        bool all = true;
        for (const auto& t : tests) {
            const bool ok = t.run();
            // The test has already run when its result is joined in, so a failure does not stop
            // the later ones and the output shows every result.
            all = all && ok;
            io.out << t.name << ": " << (ok ? "ok" : "FAILED") << '\n';
        }
        return all ? kExitOk : kExitFailed;
    }
};
} // namespace

VELBRANT_REGISTER_COMMAND(SelftestCommand);
