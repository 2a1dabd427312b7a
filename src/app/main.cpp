#include "app/VelbrantMainForm.h"
#include "app/application.h"
#include "app/quitonsignal.h"
#include "imaging/io/imageio.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    // Qt 6 always scales to the screen's pixel density; this only keeps fractional factors as the screen asks,
    // rather than rounded to whole numbers.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    DescribeApplication();
    ConfigureImageReaders();

    TVelbrantMainForm VelbrantMainForm;
    VelbrantMainForm.show();
    // The desktop entry hands over the picture the user opened with the program.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        const QString picture = arguments.at(1);
        QTimer::singleShot(0, &VelbrantMainForm,
                           [&VelbrantMainForm, picture] { VelbrantMainForm.OpenPictureFromOutside(picture); });
    }
    QuitOnTerminationSignals(&app);
    return app.exec();
}
