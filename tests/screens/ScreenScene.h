#pragma once

#include "components/Appearance.h"
#include "components/Theme.h"

#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>
#include <QtQuickTest/quicktest.h>
#include <memory>

namespace quorvane::testing {

// Stands in for the desktop's browser: records every address that would have been opened.
class Browser : public QObject
{
    Q_OBJECT

public:
    Browser()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
    }
    ~Browser() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

// One page of the screens module in a real window, rendered offscreen by the software renderer.
class ScreenScene
{
public:
    explicit ScreenScene(QSize size = {380, 456})
    {
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_window.resize(size);
    }

    ~ScreenScene()
    {
        delete m_page;
        m_page = nullptr;
    }

    ScreenScene(const ScreenScene&) = delete;
    ScreenScene& operator=(const ScreenScene&) = delete;

    // Builds the page type of com.quorvane.views.screens with the given properties and shows it.
    QQuickItem* load(const QString& type, const QVariantMap& properties)
    {
        QQmlComponent component(&m_engine);
        component.setData(("import QtQuick\nimport com.quorvane.views.screens\n" + type.toUtf8() + " {}\n"),
                          QUrl(QStringLiteral("qrc:/scene/") + type + QStringLiteral(".qml")));
        if (component.isError()) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        QObject* object = component.createWithInitialProperties(properties);
        if (object == nullptr) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        m_page = qobject_cast<QQuickItem*>(object);
        m_page->setParentItem(m_window.contentItem());
        // Also the object tree's parent, so that find() reaches it.
        m_page->setParent(m_window.contentItem());
        m_page->setSize(m_window.size());
        m_window.show();
        if (!QTest::qWaitForWindowExposed(&m_window, 30'000)) {
            return nullptr;
        }
        return m_page;
    }

    [[nodiscard]] QQuickWindow& window() { return m_window; }
    [[nodiscard]] QQmlEngine& engine() { return m_engine; }
    [[nodiscard]] QQuickItem* page() const { return m_page; }

    // The item of that object name anywhere in the window (the page or the overlay above it).
    template <class T = QQuickItem> [[nodiscard]] T* find(const QString& name) const
    {
        return m_window.contentItem()->findChild<T*>(name);
    }

    // The item of that name, which the page must have.
    [[nodiscard]] QQuickItem* item(const QString& name) const
    {
        QQuickItem* found = find(name);
        if (found == nullptr) {
            qFatal("no item named %s", qPrintable(name));
        }
        return found;
    }
    [[nodiscard]] QString text(const QString& name) const { return item(name)->property("text").toString(); }

    // The item can be seen: it and every ancestor are visible and it has a size.
    static bool shown(const QQuickItem* item)
    {
        return item != nullptr && item->isVisible() && item->width() > 0 && item->height() > 0;
    }

    // A click in the middle of the item, as the user makes it, after scrolling it into view.
    void click(const QQuickItem* item, Qt::MouseButton button = Qt::LeftButton)
    {
        // Layouts place what just appeared at the next polish; a click before it would land
        // where the item used to be.
        QQuickTest::qWaitForPolish(&m_window);
        scrollTo(item);
        QQuickTest::qWaitForPolish(&m_window);
        QTest::mouseClick(&m_window, button, {}, centre(item));
    }

    // Scrolls the page the item is on until the whole item is inside the window, as a user would.
    void scrollTo(const QQuickItem* item)
    {
        for (QQuickItem* up = item->parentItem(); up != nullptr; up = up->parentItem()) {
            if (!up->inherits("QQuickFlickable")) {
                continue;
            }
            const QRectF inView = item->mapRectToItem(up, QRectF(0, 0, item->width(), item->height()));
            const qreal contentY = up->property("contentY").toReal();
            if (inView.bottom() > up->height()) {
                up->setProperty("contentY", contentY + inView.bottom() - up->height());
            } else if (inView.top() < 0) {
                up->setProperty("contentY", contentY + inView.top());
            }
            return;
        }
    }

    [[nodiscard]] static QPoint centre(const QQuickItem* item)
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    // The item's rectangle in window coordinates.
    [[nodiscard]] static QRectF sceneRect(const QQuickItem* item)
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

    // The window's pixels; saved under $QUORVANE_SCREENSHOTS/<name>.png when that is set, for a look.
    QImage grab(const QString& name = {})
    {
        const QImage image = m_window.grabWindow();
        const QString dir = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        if (!dir.isEmpty() && !name.isEmpty()) {
            QDir().mkpath(dir);
            image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
        }
        return image;
    }

    static void setDark(bool dark)
    {
        Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    }

private:
    QQmlEngine m_engine;
    QQuickWindow m_window;
    QQuickItem* m_page = nullptr;
};

} // namespace quorvane::testing
