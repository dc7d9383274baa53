#pragma once
// Work fanned out from one list, a few at a time: a row per library of the home page, a login
// check per saved server, a request per server of the federated page. A list may be long (a
// server may list thousands of libraries, a restored backup hold many servers): started all at
// once, its requests would all be in flight together, each holding its buffers, and those of a
// page or holder that has gone would still be sent.
//
// Everything runs on the calling thread's event loop.

#include <QList>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <memory>
#include <vector>

namespace bounded_runs_detail {

template <class T>
struct Queue
{
    QList<T> elements;
    qsizetype next = 0;
};

template <class T, class Start, class Proceed>
QCoro::Task<void> worker(std::shared_ptr<Queue<T>> queue, Start start, Proceed proceed)
{
    while (queue->next < queue->elements.size() && proceed()) {
        const T element = queue->elements.at(queue->next++);
        QCoro::Task<void> run = start(element);
        co_await std::move(run);
    }
}

}   // namespace bounded_runs_detail

// Runs `start(element)` (a QCoro::Task<void> that does not throw) for the elements in their
// order, at most `limit` at a time, and completes when every run started has ended. `proceed()` is
// asked before each start: once it says no (its holder closed or gone), nothing more starts.
template <class T, class Start, class Proceed>
QCoro::Task<void> runAtMost(qsizetype limit, QList<T> elements, Start start, Proceed proceed)
{
    auto queue = std::make_shared<bounded_runs_detail::Queue<T>>();
    queue->elements = std::move(elements);
    std::vector<QCoro::Task<void>> workers;
    const qsizetype count = std::min(std::max<qsizetype>(limit, 1), queue->elements.size());
    for (qsizetype i = 0; i < count; ++i)
        workers.push_back(bounded_runs_detail::worker(queue, start, proceed));
    for (QCoro::Task<void> &worker : workers)
        co_await std::move(worker);
}
