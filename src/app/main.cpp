#include "app/VelbrantMainForm.h"
#include "app/application.h"
#include "app/quitonsignal.h"
#include "app/translations.h"
#include "imageio/imageio.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

const char kHelp[] = "Usage: velbrant [PICTURE]\n"
                     "       velbrant --help | --version\n"
                     "Opens the Velbrant window; with PICTURE, loads it on the Steganography page.\n"
                     "  -h, --help      this text\n"
                     "  -V, --version   print the name and version\n"
                     "Qt's own options, such as -platform NAME or -style NAME, are taken as well.\n";

struct CommandLine
{
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version{{QStringLiteral("V"), QStringLiteral("version")}};

    CommandLine()
    {
        parser.addOption(help);
        parser.addOption(version);
        parser.addPositionalArgument(QStringLiteral("PICTURE"), QString(), QStringLiteral("[PICTURE]"));
    }
};

// Help and version are answered before the application object exists, so that they need no display. Qt's own
// options are still in the arguments here, so what this parse finds unknown is not yet an error.
std::optional<int> AnswerBeforeTheWindow(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    CommandLine line;
    line.parser.parse(arguments);
    if (line.parser.isSet(line.version)) {
        std::fputs("velbrant " VELBRANT_VERSION "\n", stdout);
        return 0;
    }
    if (line.parser.isSet(line.help)) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    return std::nullopt;
}

// After QApplication has taken its own options: what is left must be ours. Usage errors exit 2 in one line.
std::optional<int> RefuseWrongUsage(const QStringList& arguments, QString& picture)
{
    CommandLine line;
    QString reason;
    if (!line.parser.parse(arguments)) {
        const QStringList unknown = line.parser.unknownOptionNames();
        reason = unknown.isEmpty()
                     ? line.parser.errorText()
                     : QStringLiteral("unknown option ") +
                           (unknown.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + unknown.first();
    } else if (line.parser.positionalArguments().size() > 1) {
        reason = QStringLiteral("unexpected argument '%1'").arg(line.parser.positionalArguments().at(1));
    }
    if (reason.isEmpty()) {
        if (!line.parser.positionalArguments().isEmpty())
            picture = line.parser.positionalArguments().constFirst();
        return std::nullopt;
    }
    std::fprintf(stderr, "velbrant: %s; see velbrant --help\n", qPrintable(reason));
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    if (const std::optional<int> answered = AnswerBeforeTheWindow(argc, argv))
        return *answered;
    // Qt 6 always scales to the screen's pixel density; this only keeps fractional factors as the screen asks,
    // rather than rounded to whole numbers.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    QString picture;
    if (const std::optional<int> refused = RefuseWrongUsage(QApplication::arguments(), picture))
        return *refused;
    DescribeApplication();
    LoadTranslations(QLocale::system());
    ConfigureImageReaders();

    TVelbrantMainForm VelbrantMainForm;
    VelbrantMainForm.show();
    // The desktop entry hands over the picture the user opened with the program.
    if (!picture.isEmpty()) {
        QTimer::singleShot(0, &VelbrantMainForm,
                           [&VelbrantMainForm, picture] { VelbrantMainForm.OpenPictureFromOutside(picture); });
    }
    QuitOnTerminationSignals(&app);
    return app.exec();
}
