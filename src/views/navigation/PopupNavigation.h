#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quorvane {

// A page the popup should show next, asked for from outside the scene (a notification's action).
// The request waits here until the signed-in view takes it, since that view may not exist yet when
// the popup is only about to open; a sign-out drops it, so nobody lands on a stale page.
class PopupNavigation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // A request is waiting.
    Q_PROPERTY(bool pending READ pending NOTIFY requested)

public:
    static PopupNavigation* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);
    static PopupNavigation& shared();

    [[nodiscard]] bool pending() const { return m_pending; }
    [[nodiscard]] const QString& uid() const { return m_uid; }
    [[nodiscard]] bool revealLog() const { return m_revealLog; }

    // The detail page of that deployment; revealLog scrolls it to the build log's end.
    void showDeployment(const QString& uid, bool revealLog);
    void clear();

    // The waiting request as { uid, revealLog }, once; null when none waits.
    Q_INVOKABLE QVariant take();

Q_SIGNALS:
    void requested();

private:
    PopupNavigation() = default;

    bool m_pending = false;
    QString m_uid;
    bool m_revealLog = false;
};

} // namespace quorvane
