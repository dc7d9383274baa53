#pragma once
// StartupDataHelper: the one reader of the start-up file that `app` names with --playbackData.
//
// The process-wide instance reads the file once, on the first question, from the program's own
// argument list; every later reader gets copies of the same records. A missing option or an
// unreadable file leaves both records absent; a file that is not a JSON object gives both records
// with their defaults.

#include "playbackdata.h"
#include "playerconfig.h"

#include <QStringList>

#include <optional>

class StartupDataHelper
{
public:
    StartupDataHelper() = default;

    // The process-wide instance (QCoreApplication::arguments()).
    static StartupDataHelper &instance();
    static std::optional<PlayerConfig> playerConfig() { return instance().config(); }
    static std::optional<QtPlaybackData> playbackData() { return instance().data(); }

    // Reads the file named by --playbackData in `arguments`; only the first call does anything.
    void load(const QStringList &arguments);
    // The records, loading from QCoreApplication::arguments() first when nothing was loaded yet.
    std::optional<PlayerConfig> config();
    std::optional<QtPlaybackData> data();
    bool loaded() const { return _loaded; }

private:
    bool _loaded = false;
    std::optional<PlayerConfig> _playerConfig;
    std::optional<QtPlaybackData> _playbackData;
};
