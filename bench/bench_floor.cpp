// The floor the application's resident cost is compared with: a bare 380 x 500 Qt Quick popup
// behind a tray icon, toggled by a click on the icon, on the same stack (Qt Quick's software
// renderer, Qt Widgets for the tray icon) and nothing else. Serves until killed; bench/popup-bench.sh
// drives it with xdotool and reads its figures from /proc, as it does the application's.
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QQuickView>
#include <QSystemTrayIcon>
#include <algorithm>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QApplication app(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QQuickView view;
    view.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    view.resize(380, 500);
    view.setColor(Qt::white);
    QPixmap triangle(22, 22);
    triangle.fill(Qt::black);
    QSystemTrayIcon icon{QIcon(triangle)};
    QObject::connect(&icon, &QSystemTrayIcon::activated, [&](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger) {
            return;
        }
        if (view.isVisible()) {
            view.hide();
        } else {
            const QRect at = icon.geometry();
            view.setPosition(at.isEmpty() ? QPoint(0, 0)
                                          : QPoint(std::max(0, at.right() - 380), at.bottom() + 1));
            view.show();
            view.requestActivate();
        }
    });
    icon.show();
    return QApplication::exec();
}
