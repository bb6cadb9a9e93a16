#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

namespace quorvane {

// `quorvane --status [--follow]`: reads the running instance's State over the session bus and
// prints it as status lines; needs no display.
class StatusClient : public QObject
{
    Q_OBJECT

public:
    // plainText: print only the line's text, not JSON.
    explicit StatusClient(bool plainText = false, QObject* parent = nullptr);

    // Prints one line and returns the exit code: 0, or 1 (with the reason on stderr) when no
    // instance answers.
    int printOnce();
    // Prints a line now and another whenever the line changes; false (with the reason on stderr)
    // when no instance answers. The application quits with 1 when the instance goes away.
    bool startFollowing();

private Q_SLOTS:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);

private:
    bool fetch();
    void print();

    bool m_plainText;
    QVariantMap m_state;
    QByteArray m_lastLine;
    QTimer m_ageTimer;
};

} // namespace quorvane
