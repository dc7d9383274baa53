#include "startuptrace.h"

#include <QElapsedTimer>

Q_LOGGING_CATEGORY(lcPlayerStartup, "zelvo.player.startup", QtWarningMsg)

namespace startup_trace {

void mark(const char *what)
{
    if (!lcPlayerStartup().isDebugEnabled())
        return;
    QElapsedTimer now;
    now.start();
    qCDebug(lcPlayerStartup).noquote().nospace() << "startup: " << what << " at " << now.msecsSinceReference() << " ms";
}

bool enabled()
{
    return lcPlayerStartup().isDebugEnabled();
}

}   // namespace startup_trace
