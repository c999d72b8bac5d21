#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QSystemTrayIcon>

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
    return app.exec();
}
