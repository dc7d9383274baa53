/*
 * Keeps the steps sorted as they are added, then runs them from one coroutine. Both modes go
 * through `_runDetached`, which turns an exception into a StartupFailure instead of letting it
 * escape; `_fail` stores the first one, and `run` checks that stored failure before starting the
 * next step.
 */
#include "common/global/startup.h"
#include "common/state/holder_guard.h"

#include "common/global/explained_error.h"
#include "common/global/stack_trace.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <exception>

Q_LOGGING_CATEGORY(lcStartup, "zelvo.startup", QtWarningMsg)

namespace {

// The stack of an error raised without one: where its step was run, under the step's name.
QString traceAt(const QString &step)
{
    return QStringLiteral("in start-up step \"%1\"\n").arg(step) + stack_trace::current(2);
}

}   // namespace

StartupSequence::StartupSequence(QObject *parent)
    : QObject(parent)
{
    // Lets the `failed` signal carry its argument through queued connections.
    qRegisterMetaType<StartupFailure>();
}

void StartupSequence::add(int order, QString name, Mode mode, StepFunction run)
{
    Step step{order, std::move(name), mode, std::move(run)};
    // The search lands after equal orders: adding 20 to 10, 20, 30 inserts at index 2, behind the
    // existing 20.
    const auto at = std::upper_bound(_steps.begin(), _steps.end(), order,
                                     [](int o, const Step &s) { return o < s.order; });
    _steps.insert(at, std::move(step));
}

void StartupSequence::addSync(int order, QString name, std::function<void()> run)
{
    add(order, std::move(name), Mode::Waited, [run = std::move(run)]() -> QCoro::Task<> {
        run();
        co_return;
    });
}

QStringList StartupSequence::stepNames() const
{
    QStringList names;
    for (const Step &step : _steps)
        names.append(step.name);
    return names;
}

void StartupSequence::_fail(StartupFailure failure)
{
    // Steps running side by side can fail one after another; later failures are dropped.
    if (_failure)
        return;
    _failure = std::move(failure);
    emit failed(*_failure);
}

// `step` is taken by value so that the coroutine owns the closure behind `run`. A lambda coroutine
// reads its captures from that closure, which must outlive its suspensions even when the caller
// has moved on.
QCoro::Task<> StartupSequence::_runDetached(Step step)
{
    const ObjectGuard self(this);
    StartupFailure failure{step.name, {}, {}, {}};
    bool ok = true;
    try {
        co_await step.run();
    } catch (const std::exception &e) {
        ok = false;
        failure.message = QString::fromStdString(e.what());
        const auto *traced = dynamic_cast<const TracedError *>(&e);
        failure.stackTrace = traced ? traced->stackTrace() : traceAt(step.name);
        if (const auto *explained = dynamic_cast<const ExplainedError *>(&e))
            failure.explanation = explained->explanation();
    } catch (...) {
        ok = false;
        failure.message = QStringLiteral("Unknown error");
        failure.stackTrace = traceAt(step.name);
    }
    // The sequence may have been destroyed during the wait, so `self` is tested before touching
    // members.
    if (!ok && self)
        _fail(std::move(failure));
}

QCoro::Task<> StartupSequence::run()
{
    const ObjectGuard self(this);
    // Iterates over a copy, so an `add` made by a running step cannot invalidate the loop; such a
    // step is not run in this pass.
    const std::vector<Step> steps = _steps;
    // With QT_LOGGING_RULES="zelvo.startup.debug=true": when each step ended, to find what the
    // first window waits for.
    QElapsedTimer clock;
    clock.start();
    for (const Step &step : steps) {
        if (!self || _failure)
            co_return;
        if (step.mode == Mode::NotWaited) {
            // Started, not awaited: the task finishes on its own and reports its failure itself.
            _runDetached(step);
            qCDebug(lcStartup, "%5lld ms  %d %s started", clock.elapsed(), step.order, qPrintable(step.name));
            continue;
        }
        co_await _runDetached(step);
        if (self)
            qCDebug(lcStartup, "%5lld ms  %d %s done", clock.elapsed(), step.order, qPrintable(step.name));
    }
    // Steps that were not waited for may still be running here, so `failed` can follow `finished`.
    if (self && !_failure) {
        _finished = true;
        emit finished();
    }
}
