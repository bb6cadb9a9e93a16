#include "shell/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

// Where the build puts the compiled catalogues: in the program's resources, so the binary, the
// tests and a run from the build folder read the same ones.
constexpr auto catalogueFolder = ":/quorvane/translations"_L1;

bool isEnglish(const QString& tag)
{
    return tag == "en"_L1 || tag.startsWith("en-"_L1) || tag.startsWith("en_"_L1);
}

// "pt-BR" -> "pt_BR", "de-Latn-AT" -> "de_Latn_AT".
QString fileSpelling(QString tag)
{
    return tag.replace(u'-', u'_');
}

} // namespace

QStringList catalogueLanguages()
{
    QStringList languages;
    const QStringList files = QDir(catalogueFolder).entryList({u"quorvane_*.qm"_s}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        languages << file.mid(9, file.size() - 9 - 3);
    }
    return languages;
}

QString catalogueLanguageFor(const QStringList& uiLanguages, const QStringList& available)
{
    for (const QString& tag : uiLanguages) {
        if (isEnglish(tag)) {
            return {};
        }
        // The whole tag first, then shorter ones: "de_AT" -> "de"; a territory of its own
        // ("pt_BR") is never taken for another ("pt_PT").
        QString candidate = fileSpelling(tag);
        while (!candidate.isEmpty()) {
            for (const QString& language : available) {
                if (language.compare(candidate, Qt::CaseInsensitive) == 0) {
                    return language;
                }
            }
            const qsizetype cut = candidate.lastIndexOf(u'_');
            candidate = cut > 0 ? candidate.left(cut) : QString();
        }
    }
    return {};
}

QString installTranslations()
{
    return installTranslations(QLocale::system().uiLanguages());
}

QString installTranslations(const QStringList& uiLanguages)
{
    const QString language = catalogueLanguageFor(uiLanguages, catalogueLanguages());
    if (language.isEmpty()) {
        return {};
    }
    QCoreApplication* app = QCoreApplication::instance();
    auto* own = new QTranslator(app);
    if (!own->load(u"quorvane_"_s + language, catalogueFolder)) {
        delete own;
        return {};
    }
    QCoreApplication::installTranslator(own);
    // Qt's catalogues are a separate package; without them Qt's few words stay English.
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const auto module : {"qtbase_"_L1, "qtdeclarative_"_L1}) {
        auto* qt = new QTranslator(app);
        if (qt->load(module + language, qtFolder)) {
            QCoreApplication::installTranslator(qt);
        } else {
            delete qt;
        }
    }
    return language;
}

} // namespace quorvane
