#include "shell/Autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace quorvane::autostart {

QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           u"/autostart/com.quorvane.app.desktop"_s;
}

QString execValue(const QString& program)
{
    static const QString reserved = u" \t\n\"'\\><~|&;$*?#()`="_s;
    QString quoted;
    bool needsQuotes = false;
    for (const QChar c : program) {
        needsQuotes = needsQuotes || reserved.contains(c);
        // Inside quotes these four are escaped with a backslash; a percent sign is a field code.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            quoted += u'\\';
        }
        if (c == u'%') {
            quoted += u'%';
        }
        quoted += c;
    }
    if (needsQuotes) {
        quoted = u'"' + quoted + u'"';
    }
    // The value is a desktop entry string too, whose own escape is the backslash.
    return quoted.replace(u'\\', u"\\\\"_s);
}

bool enable(const QString& program, QString* error)
{
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).path())) {
        //: Why the autostart entry could not be written; %1 is a folder.
        *error = QCoreApplication::translate("Autostart", "cannot create %1").arg(QFileInfo(path).path());
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    // l10n: not translated: a desktop entry's comment is translated by Comment[xx] keys, not by us.
    const QString entry = u"[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quorvane\n"
                          // l10n: not translated: see above.
                          "Comment=Watch your Vercel deployments from the system tray\n"
                          "Exec=%1\n"
                          "Icon=com.quorvane.app\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n"_s.arg(execValue(program));
    file.write(entry.toUtf8());
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool disable(QString* error)
{
    QFile file(entryPath());
    if (!file.exists() || file.remove()) {
        return true;
    }
    *error = file.errorString();
    return false;
}

} // namespace quorvane::autostart
