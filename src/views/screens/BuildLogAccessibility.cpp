#include "views/screens/BuildLogAccessibility.h"

#include "views/screens/BuildLogModel.h"

#include "components/AccessibleAncestor.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// How many error or warning lines the description names before it only counts the rest.
constexpr int namedLines = 10;

class BuildLogInterface : public QAccessibleObject, public QAccessibleTextInterface
{
public:
    BuildLogInterface(QQuickItem* item, BuildLogAccessibility* log) : QAccessibleObject(item), m_log(log) {}

    [[nodiscard]] QQuickItem* item() const { return static_cast<QQuickItem*>(object()); }

    [[nodiscard]] QWindow* window() const override { return item()->window(); }

    [[nodiscard]] QAccessibleInterface* parent() const override
    {
        return accessibleAncestor(*item(), this);
    }

    [[nodiscard]] QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }

    // Read-only editable text is what the bridge exposes as a text with a caret and lines.
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::EditableText; }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        state.focusable = true;
        state.focused = item()->hasActiveFocus();
        state.disabled = !item()->isEnabled();
        state.invisible = !item()->isVisible() || item()->window() == nullptr || !item()->window()->isVisible();
        return state;
    }

    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        if (!m_log)
            return {};
        switch (kind) {
        case QAccessible::Name:
            return m_log->name();
        case QAccessible::Description:
            return m_log->description();
        case QAccessible::Value:
            return m_log->text();
        default:
            return {};
        }
    }

    [[nodiscard]] QRect rect() const override
    {
        const QQuickWindow* window = item()->window();
        if (window == nullptr)
            return {};
        const QRectF scene = item()->mapRectToScene(QRectF(0, 0, item()->width(), item()->height()));
        return {window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize()};
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleObject::interface_cast(type);
    }

    // Nothing is selected through the screen reader: the list's rows keep their own selection.
    void selection(int /*selectionIndex*/, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    [[nodiscard]] int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}

    [[nodiscard]] int cursorPosition() const override
    {
        if (!m_log || m_log->lineStarts().isEmpty())
            return 0;
        return m_log->lineStarts().value(m_log->cursorLine(), 0);
    }
    void setCursorPosition(int position) override
    {
        if (m_log)
            m_log->setCursorLine(m_log->lineAt(position));
    }

    [[nodiscard]] QString text(int startOffset, int endOffset) const override
    {
        if (!m_log)
            return {};
        const QString& all = m_log->text();
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }

    [[nodiscard]] QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                       int* endOffset) const override
    {
        // Rows do not wrap, so a line on screen is a line of the log.
        if (boundaryType == QAccessible::LineBoundary && m_log && !m_log->text().isEmpty()) {
            m_log->lineRange(m_log->lineAt(offset), startOffset, endOffset);
            return text(*startOffset, *endOffset);
        }
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    }

    [[nodiscard]] int characterCount() const override { return m_log ? int(m_log->text().size()) : 0; }

    [[nodiscard]] QRect characterRect(int offset) const override
    {
        const QQuickWindow* window = item()->window();
        if (!m_log || window == nullptr)
            return {};
        const QRectF scene = m_log->characterRect(offset);
        if (scene.isEmpty())
            return {};
        return {window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize()};
    }

    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override
    {
        const QQuickWindow* window = item()->window();
        if (!m_log || window == nullptr)
            return -1;
        return m_log->offsetAt(window->mapFromGlobal(QPointF(point)));
    }

    void scrollToSubstring(int startIndex, int /*endIndex*/) override
    {
        if (m_log)
            Q_EMIT m_log->showLine(m_log->lineAt(startIndex));
    }

    [[nodiscard]] QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        if (!m_log || m_log->text().isEmpty()) {
            *startOffset = *endOffset = 0;
            return {};
        }
        const int line = m_log->lineAt(offset);
        m_log->lineRange(line, startOffset, endOffset);
        // A blank line says nothing, so it is no error line either.
        if (m_log->text().sliced(*startOffset, *endOffset - *startOffset).trimmed().isEmpty())
            return {};
        return m_log->lineAttributes(line);
    }

private:
    QPointer<BuildLogAccessibility> m_log;
};

} // namespace

BuildLogAccessibility::BuildLogAccessibility(QObject* parent) : QObject(parent) {}

BuildLogAccessibility::~BuildLogAccessibility() = default;

void BuildLogAccessibility::setTarget(QQuickItem* target)
{
    if (target == m_target)
        return;
    m_target = target;
    if (m_complete)
        install();
    Q_EMIT targetChanged();
}

BuildLogModel* BuildLogAccessibility::model() const
{
    return m_model.data();
}

void BuildLogAccessibility::setModel(BuildLogModel* model)
{
    if (model == m_model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connect(m_model, &QAbstractItemModel::modelReset, this, &BuildLogAccessibility::invalidate);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, &BuildLogAccessibility::invalidate);
        connect(m_model, &QAbstractItemModel::dataChanged, this, &BuildLogAccessibility::invalidate);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int) {
            const bool atEnd = !m_dirty && first == m_starts.size();
            const int before = int(m_text.size());
            invalidate();
            // Lines the build wrote since: told as text added at the end.
            if (atEnd && m_target && QAccessible::isActive()) {
                const QString& now = text();
                QAccessibleTextInsertEvent event(m_target, before, now.mid(before));
                QAccessible::updateAccessibility(&event);
            }
        });
    }
    invalidate();
    Q_EMIT modelChanged();
}

void BuildLogAccessibility::setView(QQuickItem* view)
{
    if (view == m_view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

void BuildLogAccessibility::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
}

void BuildLogAccessibility::setCursorLine(int line)
{
    const int count = m_model ? m_model->rowCount() : 0;
    line = std::clamp(line, 0, std::max(count - 1, 0));
    if (line == m_cursorLine)
        return;
    m_cursorLine = line;
    Q_EMIT cursorLineChanged();
    if (m_target && m_target->hasActiveFocus() && QAccessible::isActive()) {
        QAccessibleTextCursorEvent event(m_target, lineStarts().value(line, 0));
        QAccessible::updateAccessibility(&event);
    }
}

QString BuildLogAccessibility::description() const
{
    if (!m_model)
        return {};
    const QList<BuildLogLine>& lines = m_model->lines();
    const auto where = [&](BuildLogLineKind kind, const QString& one, const QString& many) {
        QStringList numbers;
        int count = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).kind != kind || lines.at(i).text.trimmed().isEmpty())
                continue;
            if (++count <= namedLines)
                numbers.append(QString::number(i + 1));
        }
        if (count == 0)
            return QString();
        // l10n: not translated yet: the build log page, whose texts are still English, reads it.
        QString text = (count == 1 ? one : many.arg(count)) + u" on line"_s + (count == 1 ? u""_s : u"s"_s) + u' ' +
                       numbers.join(u", "_s);
        if (count > namedLines)
            text += u" and %1 more"_s.arg(count - namedLines);
        return text;
    };
    QStringList parts;
    for (const QString& part : {where(BuildLogLineKind::Error, u"1 error"_s, u"%1 errors"_s),
                                where(BuildLogLineKind::Warning, u"1 warning"_s, u"%1 warnings"_s)}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u"; "_s);
}

void BuildLogAccessibility::componentComplete()
{
    m_complete = true;
    install();
}

void BuildLogAccessibility::install()
{
    if (!m_target)
        return;
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(m_target);
    if (current != nullptr && dynamic_cast<BuildLogInterface*>(current) != nullptr)
        return;
    // Qt Quick's own interface is dropped from the cache; ours answers for the item from now on,
    // and the cache deletes it with the item.
    if (current != nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
    QAccessible::registerAccessibleInterface(new BuildLogInterface(m_target, this));
}

void BuildLogAccessibility::invalidate()
{
    m_dirty = true;
    if (m_model && m_cursorLine >= m_model->rowCount())
        setCursorLine(m_model->rowCount() - 1);
    Q_EMIT descriptionChanged();
    if (m_target && QAccessible::isActive()) {
        QAccessibleEvent event(m_target, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

const QString& BuildLogAccessibility::text() const
{
    if (m_dirty) {
        m_dirty = false;
        m_text.clear();
        m_starts.clear();
        if (m_model) {
            const QList<BuildLogLine>& lines = m_model->lines();
            m_starts.reserve(lines.size());
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    m_text += u'\n';
                m_starts.append(int(m_text.size()));
                m_text += BuildLogFollower::shownText(lines.at(i));
            }
        }
    }
    return m_text;
}

const QList<int>& BuildLogAccessibility::lineStarts() const
{
    text();
    return m_starts;
}

int BuildLogAccessibility::lineAt(int offset) const
{
    const QList<int>& starts = lineStarts();
    if (starts.isEmpty())
        return 0;
    const auto after = std::upper_bound(starts.cbegin(), starts.cend(), offset);
    return std::max(int(after - starts.cbegin()) - 1, 0);
}

void BuildLogAccessibility::lineRange(int line, int* start, int* end) const
{
    const QList<int>& starts = lineStarts();
    if (starts.isEmpty()) {
        *start = *end = 0;
        return;
    }
    line = std::clamp(line, 0, int(starts.size()) - 1);
    *start = starts.at(line);
    *end = line + 1 < starts.size() ? starts.at(line + 1) : int(m_text.size());
}

QString BuildLogAccessibility::lineAttributes(int line) const
{
    if (!m_model || line < 0 || line >= m_model->lines().size())
        return {};
    const auto color = [](const QColor& c) {
        return u"color:rgb(%1,%2,%3);"_s.arg(c.red()).arg(c.green()).arg(c.blue());
    };
    switch (m_model->lines().at(line).kind) {
    case BuildLogLineKind::Error:
        return u"invalid:true;"_s + color(m_errorColor);
    case BuildLogLineKind::Warning:
        return color(m_warningColor);
    default:
        return {};
    }
}

QRectF BuildLogAccessibility::characterRect(int offset) const
{
    if (!m_view)
        return {};
    const int line = lineAt(offset);
    QQuickItem* row = nullptr;
    QMetaObject::invokeMethod(m_view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, line));
    if (row == nullptr)
        return {};
    QRectF box;
    QMetaObject::invokeMethod(row, "positionToRectangle", Q_RETURN_ARG(QRectF, box),
                              Q_ARG(int, offset - lineStarts().value(line, 0)));
    box.setWidth(std::max<qreal>(box.width(), 1));
    return row->mapRectToScene(box);
}

int BuildLogAccessibility::offsetAt(QPointF scenePoint) const
{
    if (!m_view)
        return -1;
    const QPointF inView = m_view->mapFromScene(scenePoint);
    const qreal x = inView.x() + m_view->property("contentX").toReal();
    const qreal y = inView.y() + m_view->property("contentY").toReal();
    int line = -1;
    QMetaObject::invokeMethod(m_view, "indexAt", Q_RETURN_ARG(int, line), Q_ARG(qreal, x), Q_ARG(qreal, y));
    if (line < 0)
        return -1;
    QQuickItem* row = nullptr;
    QMetaObject::invokeMethod(m_view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, line));
    int column = 0;
    if (row != nullptr) {
        const QPointF inRow = row->mapFromScene(scenePoint);
        QMetaObject::invokeMethod(row, "positionAt", Q_RETURN_ARG(int, column), Q_ARG(qreal, inRow.x()),
                                  Q_ARG(qreal, inRow.y()));
    }
    return lineStarts().value(line, 0) + column;
}

} // namespace quorvane
