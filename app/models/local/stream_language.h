#pragma once
// A preferred language of an audio or subtitle stream (settings `audioLanguage`, `subtitleLanguage`, `secondarySubtitleLanguage`).

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

class S;

enum class StreamLanguage { off,
                            def,
                            chs,
                            cht,
                            chi,
                            eng,
                            jpn,
                            kor,
                            other };

const EnumMeta &enumMeta(StreamLanguage);

// Compared with a stream's display language in lower case ("chinese simplified"); empty for
// `off`, `def` and `other`.
QString displayLanguageText(StreamLanguage value);
// Compared with a stream's language code in lower case ("chi"); empty for `off`, `def` and `other`.
QString languageCode(StreamLanguage value);
QString labelKey(StreamLanguage value);
// The display name of the value in the language `s` was loaded in.
QString getDisplayName(StreamLanguage value, const S &s);
// The same through the accessor of the last completed language load.
QString getDisplayName(StreamLanguage value);
