#pragma once

// The start-up sequence of `app`: named steps run once, in the order of their numbers. A waited
// step has finished before the next one starts; any other step is started and the sequence goes
// on at once, its work continuing alongside the later steps. The first failure of any step,
// waited or not, is reported once with its message and stack trace (the entry shows the error
// screen); steps already done stay done and no later step starts.
//
// A subsystem joins start-up by adding its one step at its number; a number that nobody has
// added is simply skipped.

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// "zelvo.startup": when each step ended and when the work around them (libmpv's load, the
// window's first frame, the root screen) began and ended, at debug level.
Q_DECLARE_LOGGING_CATEGORY(lcStartup)

struct StartupFailure
{
    QString step;
    QString message;
    QString stackTrace;
    // One plain sentence of what failed and what it concerns, when the error gives one (see
    // explained_error.h); empty otherwise.
    QString explanation;
};

class StartupSequence : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Waited,
                      NotWaited };
    using StepFunction = std::function<QCoro::Task<>()>;

    explicit StartupSequence(QObject *parent = nullptr);

    // Adds a step. Steps run by ascending `order`; steps of equal order in the order added.
    void add(int order, QString name, Mode mode, StepFunction run);
    // Adds a step whose work is plain synchronous code.
    void addSync(int order, QString name, std::function<void()> run);

    QStringList stepNames() const;

    // Runs every step. Completes once every waited step has finished or one step has failed;
    // steps that were not waited may still be running.
    QCoro::Task<> run();

    std::optional<StartupFailure> failure() const { return _failure; }
    bool isFinished() const { return _finished; }

signals:
    // Once, at the first failure of any step (also a step that was not waited, whenever it fails).
    void failed(const StartupFailure &failure);
    // Once every waited step has finished without a failure.
    void finished();

private:
    struct Step
    {
        int order;
        QString name;
        Mode mode;
        StepFunction run;
    };
    QCoro::Task<> _runDetached(Step step);
    void _fail(StartupFailure failure);

    std::vector<Step> _steps;
    std::optional<StartupFailure> _failure;
    bool _finished = false;
};

Q_DECLARE_METATYPE(StartupFailure)
