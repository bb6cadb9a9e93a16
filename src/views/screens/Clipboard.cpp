#include "views/screens/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QQmlEngine>

namespace quorvane {

Clipboard* Clipboard::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    Q_UNUSED(qmlEngine)
    Q_UNUSED(jsEngine)
    static auto* instance = new Clipboard;
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

void Clipboard::setText(const QString& text)
{
    // New mime data rather than setText: nothing of the previous contents (an image, rich text)
    // stays beside the address.
    auto* data = new QMimeData;
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

QString Clipboard::text()
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

} // namespace quorvane
