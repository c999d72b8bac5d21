// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MessageOutput.h"
#include "app/MyApp.h"
#include "platform/ResourcesFolder.h"

#include <QLocale>
#include <QStringList>
#include <QTranslator>

int main(int argc, char** argv)
{
    qInstallMessageHandler(myMessageOutput);

    // With the X server's shared memory Qt waits for a reply from the server
    // (a GetInputFocus round trip) before each window paints over what it
    // last put there, twice a sample with the window and the tray icon
    // shown. The few labels a sample repaints go as fast over the socket.
    // The connection reads it once, as the application object is made; the
    // programs this one starts (a browser for the store page) keep their own.
    const bool sharedMemoryChosen = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (!sharedMemoryChosen)
        qputenv("QT_XCB_NO_MITSHM", "1");

    QString message = QStringLiteral("wake up!");
    if (argc > 1) {
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLatin1(argv[i]);
        message = arguments.join(QLatin1Char(' '));
    }

    MyApp app(argc, argv);
    if (!sharedMemoryChosen)
        qunsetenv("QT_XCB_NO_MITSHM");

    const QString resources = Global::ResourcesFolder();
    const QString locale = QLocale::system().name();
    QTranslator qtTranslator;
    (void)qtTranslator.load(QStringLiteral("qt_") + locale, resources);
    app.installTranslator(&qtTranslator);
    QTranslator myTranslator;
    (void)myTranslator.load(QStringLiteral("my_") + locale, resources);
    app.installTranslator(&myTranslator);

    if (app.isRunning())
        return app.sendMessage(message, 5000) ? 0 : 1;
    if (message == QLatin1String("-q"))
        return 0;

    app.InitializeWidgets();
    return app.exec();
}
