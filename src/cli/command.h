#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

/** The streams a command reads and writes; tests pass string streams. */
struct CliIO
{
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    /** -q: only errors go to err. */
    bool quiet = false;
    /** Standard input and output are terminals: a picture is not written to one, and a read from one is announced. */
    bool inIsTerminal = false;
    bool outIsTerminal = false;
};

/** Exit codes of every command. */
enum CliExit : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

/** One subcommand of velbrant-cli. */
class Command
{
public:
    virtual ~Command() = default;
    virtual std::string name() const = 0;
    /** One line for the command list. */
    virtual std::string summary() const = 0;
    /** The text of SUBCOMMAND --help, starting with the usage line. */
    virtual std::string help() const = 0;
    /** args excludes the program and subcommand names. */
    virtual int execute(const std::vector<std::string>& args, CliIO& io) = 0;
};

/** The registered commands, in name order. */
std::vector<Command*> Commands();
void RegisterCommand(std::unique_ptr<Command> command);

/** Runs velbrant-cli with the arguments after the program name. */
int RunCli(const std::vector<std::string>& args, CliIO& io);

template <class T> struct CommandRegistrar
{
    CommandRegistrar() { RegisterCommand(std::make_unique<T>()); }
};

/** Put once in the command's source file. */
#define VELBRANT_REGISTER_COMMAND(Type) static const CommandRegistrar<Type> s_register##Type

/** "velbrant-cli VERSION", the version of the build. */
std::string VersionLine();

/** Messages use CR between lines; a terminal wants LF. */
std::string MessageForTerminal(const std::string& message);
