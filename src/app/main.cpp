#include "app/quitonsignal.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velbrant"));
    window.resize(600, 514);
    window.show();
    QuitOnTerminationSignals(&app);
    return app.exec();
}
