#include "windowssleepblocker.h"

#include <QDebug>

#ifdef _WIN32
#include "windowssleepblocker_win.h"
#else
#include "screensaverinhibitor.h"
#endif

namespace {

void warnFailed(bool active)
{
    qWarning() << "WindowsSleepBlocker: SetThreadExecutionState failed, active =" << active;
}

}   // namespace

WindowsSleepBlocker::WindowsSleepBlocker() = default;

WindowsSleepBlocker::~WindowsSleepBlocker()
{
#ifdef _WIN32
    if (_active && !request(false))
        warnFailed(false);
#else
    // The inhibitor releases a held inhibition when it goes.
    inhibitor.reset();
#endif
}

bool WindowsSleepBlocker::request(bool active)
{
#ifdef _WIN32
    return windowssleepblocker_win::setExecutionState(active);
#else
    if (!inhibitor) {
        inhibitor = std::make_unique<ScreenSaverInhibitor>();
        // The desktop answers later: a refusal puts the blocker back where it was, so that the
        // next switch tries again. The inhibitor goes with the blocker, and the connection with it.
        QObject::connect(inhibitor.get(), &ScreenSaverInhibitor::failed, inhibitor.get(), [this](bool requested) {
            warnFailed(requested);
            if (_active == requested)
                _active = !requested;
        });
    }
    return inhibitor->setInhibited(active);
#endif
}

void WindowsSleepBlocker::setActive(bool active)
{
    if (active == _active)
        return;
    if (!request(active)) {
        warnFailed(active);
        return;
    }
    _active = active;
}
