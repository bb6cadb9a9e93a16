// The README's list of preferences names every preference with its first-start value.
#include "storage/SettingsManager.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvane;

class SettingsDocsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readmeListsEveryPreference_data();
    void readmeListsEveryPreference();
};

void SettingsDocsTest::readmeListsEveryPreference_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
#define ROW(T, name, Cap, init, kind)                                                                  \
    QTest::newRow(#name) << QString(SettingsManager::name##Key) << SettingCodec<T>::store(init).toString();
    QUORVANE_SETTINGS(ROW)
#undef ROW
}

void SettingsDocsTest::readmeListsEveryPreference()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFile file(QStringLiteral(QUORVANE_SOURCE_DIR "/README.md"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString readme = QString::fromUtf8(file.readAll()).simplified();
    // "`notifyOnSuccess` (false)", "`notificationsEnabled` (default true)", "`trayIconColor` (`auto`)"
    const QRegularExpression entry(u"`%1` \\((default )?`?%2`?[,;)]"_s.arg(QRegularExpression::escape(key),
                                                                        QRegularExpression::escape(value)));
    QVERIFY2(entry.match(readme).hasMatch(), qPrintable(u"README.md lacks `%1` (%2)"_s.arg(key, value)));
}

QTEST_GUILESS_MAIN(SettingsDocsTest)
#include "tst_settings_docs.moc"
