#pragma once

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvane {

// The item a DropdownMenu is made of, as assistive technology sees it: a pop-up button named by
// its label whose value is the current choice. Qt Quick's attached Accessible properties give an
// item no value, so this item answers for itself.
class DropdownTrigger : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    // The accessible name, e.g. "Team".
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    // The accessible value; empty reads as none.
    Q_PROPERTY(
        QString accessibleValue READ accessibleValue WRITE setAccessibleValue NOTIFY accessibleValueChanged)

public:
    explicit DropdownTrigger(QQuickItem* parent = nullptr);
    ~DropdownTrigger() override;

    [[nodiscard]] QString label() const { return m_label; }
    void setLabel(const QString& label);
    [[nodiscard]] QString accessibleValue() const { return m_value; }
    void setAccessibleValue(const QString& value);
    // Called by its accessible interface when that is made.
    void noteAccessibleInterface() { m_hasInterface = true; }

Q_SIGNALS:
    void labelChanged();
    void accessibleValueChanged();
    // An assistive technology pressed the control.
    void accessiblePressed();

private:
    QString m_label;
    QString m_value;
    bool m_hasInterface = false;
};

} // namespace quorvane
