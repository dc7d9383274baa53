#include "startuptrace.h"

#include <QElapsedTimer>

Q_LOGGING_CATEGORY(lcStartup, "zelvo.player.startup", QtWarningMsg)

namespace startup_trace {

void mark(const char *what)
{
    if (!lcStartup().isDebugEnabled())
        return;
    QElapsedTimer now;
    now.start();
    qCDebug(lcStartup).noquote().nospace() << "startup: " << what << " at " << now.msecsSinceReference() << " ms";
}

} // namespace startup_trace
