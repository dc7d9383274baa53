#pragma once
// Waiting for several running tasks at once.
//
// QCoro tasks start when they are created, so requests made one after another before the first
// `co_await` already run side by side. `awaitAll` waits for such a group and ends at the first
// failure (rethrowing it) without waiting for the rest; the tasks still running then finish on
// their own and their results are dropped. `storeInto` turns a task with a result into one that
// writes the result to a shared slot, so tasks of different result types can be grouped.
//
// Everything runs on the calling thread's event loop.

#include <QFuture>
#include <QPromise>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace await_all_detail {

struct Group
{
    qsizetype left = 0;
    std::exception_ptr error;
    bool settled = false;
    QPromise<void> done;

    void settle()
    {
        if (settled)
            return;
        settled = true;
        done.finish();
    }
};

inline QCoro::Task<void> watch(std::shared_ptr<Group> group, QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        if (!group->error)
            group->error = std::current_exception();
    }
    --group->left;
    if (group->error || group->left == 0)
        group->settle();
}

}   // namespace await_all_detail

// Completes when every task has completed, or throws the first failure as soon as it happens.
inline QCoro::Task<void> awaitAll(std::vector<QCoro::Task<void>> tasks)
{
    auto group = std::make_shared<await_all_detail::Group>();
    group->done.start();
    group->left = qsizetype(tasks.size());
    if (tasks.empty())
        group->settle();
    for (QCoro::Task<void> &task : tasks) {
        // The watcher runs on after its handle is dropped here; the group keeps what it needs.
        QCoro::Task<void> watching = await_all_detail::watch(group, std::move(task));
        Q_UNUSED(watching);
    }
    QFuture<void> finished = group->done.future();
    co_await finished;
    if (group->error)
        std::rethrow_exception(group->error);
}

// A task that stores the result of `task` into `slot` (left unset when `task` fails, whose failure
// it passes on).
template <class T>
QCoro::Task<void> storeInto(std::shared_ptr<std::optional<T>> slot, QCoro::Task<T> task)
{
    *slot = co_await std::move(task);
}
