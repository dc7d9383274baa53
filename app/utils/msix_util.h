#pragma once
// Where a file of the application really lies when it runs as a packaged (MSIX) program: Windows
// redirects writes below the user's application data folders into the package's own folder.

#include <QString>

#include <optional>

namespace MsixUtil {

// The package family name of the running process; none when it is not packaged or the name cannot
// be read (always none outside Windows).
std::optional<QString> getPackageFamilyName();

// The redirected place of `path` for the running process, or none when the process is not
// packaged, the folders are unknown, or `path` lies outside them.
std::optional<QString> getMsixPath(const QString &path);

// The rule behind getMsixPath, with its inputs given: a path below `appData` moves to
// <localAppData>\Packages\<familyName>\LocalCache\Roaming, one below `localAppData` to
// ...\LocalCache\Local (prefixes compared with case). None when an input is missing or empty.
std::optional<QString> msixPathFor(const QString &path, const std::optional<QString> &familyName,
                                   const std::optional<QString> &appData,
                                   const std::optional<QString> &localAppData);

}   // namespace MsixUtil
