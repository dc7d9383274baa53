#pragma once
// The language of the failure texts: one choice for the whole process, made by the program as it
// chooses the language of its interface (`app` when it loads `S`, the player program when it loads
// a catalogue). English until then.

#include <QString>
#include <QStringView>

#include <initializer_list>
#include <optional>
#include <utility>

#include "failuretexts/texts.h"

namespace failuretexts {

// In the order of the tables' columns (failures_en, failures_zh_Hans, failures_zh_Hant).
enum class Language { english,
                      simplifiedChinese,
                      traditionalChinese };

void setLanguage(Language language);
Language language();

// The language a locale or catalogue name stands for: "en", "en_US" English; "zh_Hans",
// "zh_Hans_SG", "zh_CN", "zh_SG" Simplified Chinese; any other "zh" ("zh_Hant", "zh_HK", "zh_TW")
// Traditional Chinese; none for other languages. "-" may stand for "_".
std::optional<Language> languageOfName(QStringView name);

// The text of `key` in `language`, its placeholders unfilled ("No data for {duration}: ...").
QString textIn(Key key, Language language);

// `text` with each "{name}" replaced by its value; a value is never read for placeholders again.
QString fill(const QString &text, std::initializer_list<std::pair<QStringView, QString>> values);

}   // namespace failuretexts
