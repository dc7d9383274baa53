#pragma once
// SharedCompletion: the end of one run of work that several callers await together. A holder that
// lets a second `getData` join the load already under way keeps the running load's completion;
// every caller awaits `finished` (or sees isFinished() when it came after the end).
//
//     std::shared_ptr<SharedCompletion> completion = _pending;
//     if (!completion) { completion = _pending = std::make_shared<SharedCompletion>(); start(completion); }
//     if (!completion->isFinished())
//         co_await qCoro(completion.get(), &SharedCompletion::finished);

#include <QObject>

class SharedCompletion : public QObject
{
    Q_OBJECT

public:
    bool isFinished() const { return _finished; }
    void finish()
    {
        _finished = true;
        emit finished();
    }

signals:
    void finished();

private:
    bool _finished = false;
};
