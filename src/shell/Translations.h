#pragma once

#include <QString>
#include <QStringList>

namespace quorvane {

// The languages Quorvane has a catalogue for, as the catalogues' file names spell them.
[[nodiscard]] QStringList catalogueLanguages();

// The catalogue to load for the user's languages in order of preference (QLocale's uiLanguages:
// LANGUAGE's list, else LC_ALL, LC_MESSAGES or LANG), or an empty string for English, the source
// language: "de-AT" takes "de", "pt-BR" takes "pt_BR", and English anywhere in the list wins over
// the languages after it.
[[nodiscard]] QString catalogueLanguageFor(const QStringList& uiLanguages, const QStringList& available);

// Installs Quorvane's catalogue for the system locale's languages, with Qt's own (qtbase and
// qtdeclarative, for the dialogs and controls Qt draws) in the same language. Returns the language
// installed, empty for English. Call once, after the application object exists.
QString installTranslations();
// The same for a given list of languages.
QString installTranslations(const QStringList& uiLanguages);

} // namespace quorvane
