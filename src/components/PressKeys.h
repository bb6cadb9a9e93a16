#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace quorvane {

// The keyboard's press of a control, as an attached object: PressKeys.onActivated runs when the
// control has the focus and Space, Return or Enter goes down, whatever the modifiers (Shift+Return
// presses too). A held key presses once, and its repeats are taken as well, so that none reaches
// an owner that would read Return as something else.
class PressKeys : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("PressKeys is an attached property")
    QML_ATTACHED(PressKeys)

    // Which keys press: Space, Return and Enter unless told otherwise.
    Q_PROPERTY(Keys keys READ keys WRITE setKeys NOTIFY keysChanged)
    // Every repeat of a held key presses again (a menu that opens on each).
    Q_PROPERTY(bool repeats READ repeats WRITE setRepeats NOTIFY repeatsChanged)

public:
    enum Key
    {
        Space = 0x1,
        Return = 0x2,
        Enter = 0x4,
    };
    Q_DECLARE_FLAGS(Keys, Key)
    Q_FLAG(Keys)

    explicit PressKeys(QObject* attachee);

    static PressKeys* qmlAttachedProperties(QObject* object) { return new PressKeys(object); }

    [[nodiscard]] Keys keys() const { return m_keys; }
    void setKeys(Keys keys);
    [[nodiscard]] bool repeats() const { return m_repeats; }
    void setRepeats(bool repeats);

Q_SIGNALS:
    void activated();
    void keysChanged();
    void repeatsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QQuickItem> m_item;
    Keys m_keys = Keys(Space | Return | Enter);
    bool m_repeats = false;
};

} // namespace quorvane

Q_DECLARE_OPERATORS_FOR_FLAGS(quorvane::PressKeys::Keys)
