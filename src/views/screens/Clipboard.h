#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quorvane {

// The desktop's clipboard (the one Ctrl+V pastes from), for the views.
class Clipboard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Clipboard* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // Replaces whatever the clipboard held by the text, as plain text.
    Q_INVOKABLE static void setText(const QString& text);
    Q_INVOKABLE [[nodiscard]] static QString text();

private:
    Clipboard() = default;
};

} // namespace quorvane
