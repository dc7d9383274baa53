#include "windowssleepblocker.h"

#include <QDebug>

namespace {

// True when the system accepted the request. The system call itself belongs in a Qt-free
// platform file; until one exists the request is only recorded.
bool requestAwake(bool active)
{
    Q_UNUSED(active);
    return true;
}

} // namespace

WindowsSleepBlocker::~WindowsSleepBlocker()
{
    if (_active && !requestAwake(false))
        qWarning() << "WindowsSleepBlocker: SetThreadExecutionState failed, active =" << false;
}

void WindowsSleepBlocker::setActive(bool active)
{
    if (active == _active)
        return;
    if (!requestAwake(active)) {
        qWarning() << "WindowsSleepBlocker: SetThreadExecutionState failed, active =" << active;
        return;
    }
    _active = active;
}
