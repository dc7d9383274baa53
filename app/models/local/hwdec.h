#pragma once
// The hardware decoding mode handed to mpv (setting `hwdec`).

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

// `auto` is a C++ keyword: its value is spelt `auto_` in code and "auto" in JSON.
enum class Hwdec { auto_,
                   no,
                   d3d11va,
                   d3d11vaCopy };

const EnumMeta &enumMeta(Hwdec);

// The mpv `hwdec` value, also the text of the settings menu.
QString mpvValue(Hwdec value);
