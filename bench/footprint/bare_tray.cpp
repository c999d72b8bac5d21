// SPDX-License-Identifier: GPL-3.0-or-later
// bare_tray [--sample]
// The least a Qt widgets program with a tray icon and a window costs. With
// --sample it also reads the memory figures every 2 s in the cheapest honest
// way: a shell that cats /proc/meminfo, waited for on the GUI thread.
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    QPixmap glyph(16, 16);
    glyph.fill(Qt::darkGray);
    QSystemTrayIcon tray{QIcon(glyph)};
    tray.show();

    QLabel window(QStringLiteral("A bare window"));
    window.setWindowTitle(QStringLiteral("BareTray"));
    window.show();

    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, &window, [&window] {
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("cat /proc/meminfo")});
        shell.waitForFinished();
        window.setToolTip(QString::fromLatin1(shell.readAllStandardOutput().left(64)));
    });
    if (app.arguments().contains(QStringLiteral("--sample")))
        sampler.start(2000);
    return app.exec();
}
