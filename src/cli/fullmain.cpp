#include "cli/command.h"

#include <QCoreApplication>

#include <iostream>

#include <unistd.h>

int main(int argc, char* argv[])
{
    // Qt's image plugins are found through the application object; no window system is needed.
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    CliIO io{std::cin, std::cout, std::cerr, false, ::isatty(STDIN_FILENO) == 1, ::isatty(STDOUT_FILENO) == 1};
    const int rc = RunCli(args, io);
    std::cout.flush();
    return rc;
}
