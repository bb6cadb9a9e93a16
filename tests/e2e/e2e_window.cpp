// An ordinary window of another application, for the desktop runs to hand the focus to.
#include <QGuiApplication>
#include <QRasterWindow>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("other-window"));
    QRasterWindow window;
    window.setTitle(QStringLiteral("Other window"));
    window.resize(400, 300);
    window.show();
    return QGuiApplication::exec();
}
