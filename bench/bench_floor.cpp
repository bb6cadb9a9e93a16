// The floor the application's resident cost is compared with: a bare 380 x 500 Qt Quick popup
// behind a tray icon, toggled by a click on the icon, on the same stack (Qt Quick's software
// renderer, Qt Widgets for the tray icon) and nothing else. Its scene is one small QML file: a few
// texts in the default font and in the icon font, and one animation that stops while the popup is
// hidden, so the QML engine, its compiler and both fonts count in the floor as they do in any Qt
// Quick popup. Serves until killed; bench/popup-bench.sh drives it with xdotool and reads its
// figures from /proc, as it does the application's.
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSystemTrayIcon>
#include <algorithm>
#include <cstdio>
#include <fontconfig/fontconfig.h>

namespace {

// The icon font from the package's TrueType file, which FreeType maps, rather than from its WOFF2
// twin, which it unpacks into the heap: the best a popup with that font can do.
void rejectWebIconFonts()
{
    FcConfig* config = FcInitLoadConfig();
    const auto* rule = reinterpret_cast<const FcChar8*>(
        "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">"
        "<fontconfig><selectfont><rejectfont><glob>/usr/share/fonts/woff/material-design-icons-iconfont/*</glob>"
        "</rejectfont></selectfont></fontconfig>");
    if (config == nullptr) {
        return;
    }
    if (FcConfigParseAndLoadFromMemory(config, rule, FcTrue) && FcConfigBuildFonts(config)) {
        FcConfigSetCurrent(config);
    }
    FcConfigDestroy(config);
}

constexpr auto scene = R"(
import QtQuick

Rectangle {
    color: "white"

    Column {
        x: 16
        y: 16
        spacing: 8

        Text { text: "Deployments"; font.pixelSize: 13; font.weight: Font.Medium; color: "#171717" }
        Text { text: "shop-web"; font.pixelSize: 13; color: "#171717" }
        Text { text: "main  Fix the checkout button  3m"; font.pixelSize: 10; color: "#8f8f8f" }
        Row {
            spacing: 8
            Text { text: "\ue5d5"; font.family: "Material Icons"; font.pixelSize: 16; color: "#171717" }
            Text { text: "\ue8b8"; font.family: "Material Icons"; font.pixelSize: 16; color: "#171717" }
        }
        Rectangle {
            width: 8
            height: 8
            radius: 4
            color: "#f5a623"

            SequentialAnimation on opacity {
                running: Window.window !== null && Window.window.visible
                loops: Animation.Infinite
                NumberAnimation { to: 0.2; duration: 600 }
                NumberAnimation { to: 1; duration: 600 }
            }
        }
    }
}
)";

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    rejectWebIconFonts();
    QApplication app(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QQuickView view;
    view.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    view.resize(380, 500);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(Qt::white);
    QQmlComponent component(view.engine());
    component.setData(scene, QUrl(QStringLiteral("floor.qml")));
    auto* root = qobject_cast<QQuickItem*>(component.create());
    if (root == nullptr) {
        std::fprintf(stderr, "bench_floor: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    root->setParentItem(view.contentItem());
    root->setSize(QSizeF(380, 500));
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
