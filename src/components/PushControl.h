#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace quorvane {

// The item a button of the interface is made of, as assistive technology sees it: a push button
// with the name and description of its attached Accessible properties, one Press action, and the
// states Qt Quick's own interface leaves out: disabled while it takes no presses, busy while its
// work runs.
class PushControl : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    // False: presses do nothing, and the control reads as disabled (it still follows the pointer).
    Q_PROPERTY(bool available READ available WRITE setAvailable NOTIFY availableChanged)
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)

public:
    explicit PushControl(QQuickItem* parent = nullptr);
    ~PushControl() override;

    [[nodiscard]] bool available() const { return m_available; }
    void setAvailable(bool available);
    [[nodiscard]] bool busy() const { return m_busy; }
    void setBusy(bool busy);
    // Takes presses: enabled and available.
    [[nodiscard]] bool acts() const { return isEnabled() && m_available; }
    // Called by its accessible interface when that is made.
    void noteAccessibleInterface() { m_hasInterface = true; }

Q_SIGNALS:
    void availableChanged();
    void busyChanged();
    // An assistive technology pressed the control while it takes presses.
    void accessiblePressed();

private:
    void announceState(bool disabled, bool busy);

    bool m_available = true;
    bool m_busy = false;
    bool m_hasInterface = false;
};

} // namespace quorvane
