#pragma once
// The upscaling shader preset of the player inside the main window; `app` itself only ever sets `off`.

#include <QString>
#include <QStringList>

#include "utils/enum_names.h"

enum class Anime4K { off,
                     modeAHQ,
                     modeBHQ,
                     modeCHQ,
                     modeAAHQ,
                     modeBBHQ,
                     modeCAHQ,
                     modeAFast,
                     modeBFast,
                     modeCFast,
                     modeAAFast,
                     modeBBFast,
                     modeCAFast };

const EnumMeta &enumMeta(Anime4K);

QString displayText(Anime4K value);
// The shader file names of the preset, applied in this order; none for `off`.
QStringList shaderFiles(Anime4K value);
