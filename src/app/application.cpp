#include "app/application.h"

#include "workflow/keys.h"

#include <QApplication>
#include <QIcon>

// A named function: Q_INIT_RESOURCE declares a function of the same name and cannot stand in a namespace.
static void InitIconResource()
{
    Q_INIT_RESOURCE(velbrant);
}

void DescribeApplication()
{
    InitIconResource();
    // The desktop entry's StartupWMClass matches the name; the window title stays the caption of the state text.
    QApplication::setApplicationName(QString::fromLatin1(kSettingsApplication));
    QApplication::setApplicationVersion(QStringLiteral(VELBRANT_VERSION));
    // The tool opens the settings file by these names.
    QApplication::setOrganizationName(QString::fromLatin1(kSettingsOrganisation));
    QGuiApplication::setDesktopFileName(QStringLiteral("velbrant"));
    // An installed theme icon follows the desktop's style; the built-in one serves everywhere else.
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("velbrant"), QIcon(QStringLiteral(":/velbrant.png"))));
}
