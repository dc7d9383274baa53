#include "models/local/danmu_match_mode.h"

const EnumMeta &enumMeta(DanmuMatchMode)
{
    static const EnumMeta meta{QStringLiteral("DanmuMatchMode"), {QStringLiteral("hashAndFileName"), QStringLiteral("fileNameOnly")}};
    return meta;
}

QString labelKey(DanmuMatchMode value)
{
    switch (value) {
    case DanmuMatchMode::hashAndFileName:
        return QStringLiteral("hashAndFileName");
    case DanmuMatchMode::fileNameOnly:
        return QStringLiteral("fileNameOnly");
    }
    return QStringLiteral("hashAndFileName");
}
