#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace quorvane {

// Keeps what a masked text field holds away from assistive technology.
//
// Qt Quick describes a password field to the accessibility bridge with its real text as the value,
// and sends every edit with the text in it. The target is described instead by an interface of
// our own: its label (the target's accessibleLabel property) as the name, the mask as the value,
// and no text interface, so the bridge drops the edits it is sent about the field.
class MaskedFieldAccessibility : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    // The masked field (a TextInput or TextField).
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)

public:
    explicit MaskedFieldAccessibility(QObject* parent = nullptr);

    [[nodiscard]] QQuickItem* target() const { return m_target; }
    void setTarget(QQuickItem* target);

    void classBegin() override {}
    void componentComplete() override;

    // Puts the masking interface in place of whatever describes the item now.
    static void protect(QQuickItem* item);

Q_SIGNALS:
    void targetChanged();

private:
    QPointer<QQuickItem> m_target;
    bool m_complete = false;
};

} // namespace quorvane
