#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "views/screens/BuildLogModel.h"

namespace quorvane {

// The build log as assistive technology reads it: one read-only, multi-line text object holding
// every line the log keeps, in order, whichever rows the list has made. The list's rows draw the
// lines and are left out of the tree; the target item (an item over the box that takes the focus)
// is described by an interface of our own, with a caret on a line that the arrow keys move.
// Error lines carry the text attribute invalid:true (the IAccessible2 mark of text flagged as an
// error, which the bridge passes on) and every error or warning line the colour it is drawn in;
// the object's description says where the errors and warnings are.
class BuildLogAccessibility : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(BuildLogModel* model READ model WRITE setModel NOTIFY modelChanged)
    // The list that draws the lines: where a line is on screen.
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // The row of the caret.
    Q_PROPERTY(int cursorLine READ cursorLine WRITE setCursorLine NOTIFY cursorLineChanged)
    Q_PROPERTY(QString description READ description NOTIFY descriptionChanged)
    // The colours error and warning lines are drawn in, told as their text attributes.
    Q_PROPERTY(QColor errorColor MEMBER m_errorColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor warningColor MEMBER m_warningColor NOTIFY colorsChanged)

public:
    explicit BuildLogAccessibility(QObject* parent = nullptr);
    ~BuildLogAccessibility() override;

    [[nodiscard]] QQuickItem* target() const { return m_target; }
    void setTarget(QQuickItem* target);
    [[nodiscard]] BuildLogModel* model() const;
    void setModel(BuildLogModel* model);
    [[nodiscard]] QQuickItem* view() const { return m_view; }
    void setView(QQuickItem* view);
    [[nodiscard]] const QString& name() const { return m_name; }
    void setName(const QString& name);
    [[nodiscard]] int cursorLine() const { return m_cursorLine; }
    void setCursorLine(int line);
    [[nodiscard]] QString description() const;

    void classBegin() override {}
    void componentComplete() override;

    // The text of every line, each ended by a line break but the last.
    const QString& text() const;
    // Where each line starts in text().
    [[nodiscard]] const QList<int>& lineStarts() const;
    // The line that holds offset (the last for offsets past the end).
    [[nodiscard]] int lineAt(int offset) const;
    // Where line starts and ends in text(), its line break included.
    void lineRange(int line, int* start, int* end) const;
    // The text attributes of a line, IAccessible2 names and values: empty for an output line.
    [[nodiscard]] QString lineAttributes(int line) const;
    // Where a character is drawn, in the view's coordinates; empty when its row is not made.
    [[nodiscard]] QRectF characterRect(int offset) const;
    [[nodiscard]] int offsetAt(QPointF pointInView) const;

Q_SIGNALS:
    void targetChanged();
    void modelChanged();
    void viewChanged();
    void nameChanged();
    void cursorLineChanged();
    void descriptionChanged();
    void colorsChanged();
    // Asked by the screen reader to bring a line into view.
    void showLine(int line);

private:
    void install();
    void invalidate();

    QPointer<QQuickItem> m_target;
    QPointer<BuildLogModel> m_model;
    QPointer<QQuickItem> m_view;
    QString m_name;
    QColor m_errorColor;
    QColor m_warningColor;
    int m_cursorLine = 0;
    bool m_complete = false;
    mutable bool m_dirty = true;
    mutable QString m_text;
    mutable QList<int> m_starts;
};

} // namespace quorvane
