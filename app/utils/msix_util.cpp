/*
 * Maps a file path to the place where a packaged process really stores it. getMsixPath collects
 * the inputs, the package family name first and then the two folders from the environment, and
 * stops early when there is no name. msixPathFor then works on strings alone, without looking at
 * the disk or the process.
 */
#include "utils/msix_util.h"

#include <QDebug>
#include <QtGlobal>

#ifdef _WIN32
#include "utils/msix_util_win.h"
#endif

namespace MsixUtil {

std::optional<QString> getPackageFamilyName()
{
#ifdef _WIN32
    std::wstring error;
    const auto name = msix_win::currentPackageFamilyName(&error);
    // An unpackaged process leaves `error` empty, so an ordinary run logs nothing.
    if (!error.empty())
        qDebug().noquote() << "Error getting package family name: " + QString::fromStdWString(error);
    if (!name)
        return std::nullopt;
    return QString::fromStdWString(*name);
#else
    return std::nullopt;
#endif
}

std::optional<QString> msixPathFor(const QString &path, const std::optional<QString> &familyName,
                                   const std::optional<QString> &appData,
                                   const std::optional<QString> &localAppData)
{
    if (!familyName || familyName->isEmpty())
        return std::nullopt;
    if (!appData || !localAppData || appData->isEmpty() || localAppData->isEmpty())
        return std::nullopt;
    const QString packageRoot = *localAppData + QStringLiteral("\\Packages\\") + *familyName
        + QStringLiteral("\\LocalCache");
    // The cut keeps the separator after the folder: with appData C:\R, the path C:\R\x.txt ends in
    // \LocalCache\Roaming\x.txt.
    if (path.startsWith(*appData, Qt::CaseSensitive))
        return packageRoot + QStringLiteral("\\Roaming") + path.mid(appData->size());
    if (path.startsWith(*localAppData, Qt::CaseSensitive))
        return packageRoot + QStringLiteral("\\Local") + path.mid(localAppData->size());
    return std::nullopt;
}

std::optional<QString> getMsixPath(const QString &path)
{
    const auto family = getPackageFamilyName();
    if (!family || family->isEmpty())
        return std::nullopt;
    // A variable set to empty text passes through here; msixPathFor turns it into none just like
    // an unset one.
    auto env = [](const char *name) -> std::optional<QString> {
        if (!qEnvironmentVariableIsSet(name))
            return std::nullopt;
        return qEnvironmentVariable(name);
    };
    return msixPathFor(path, family, env("APPDATA"), env("LOCALAPPDATA"));
}

}   // namespace MsixUtil
