#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quorvane {

// Whether focus rings are drawn: from the first key press until the next press of the pointer, as
// desktops do, so that a click leaves no ring behind while a keyboard user always sees one.
class FocusVisibility : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The keyboard was used since the pointer was last pressed.
    Q_PROPERTY(bool keyboard READ keyboard NOTIFY keyboardChanged)

public:
    static FocusVisibility* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);
    static FocusVisibility& shared();

    [[nodiscard]] bool keyboard() const { return m_keyboard; }
    void setKeyboard(bool keyboard);

Q_SIGNALS:
    void keyboardChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusVisibility();

    bool m_keyboard = false;
};

} // namespace quorvane
