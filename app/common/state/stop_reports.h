#pragma once
// StopReports: the stop reports of in-app playback still on their way to the server, for the run.
//
// The stop report carries the position the user reached; the server makes it the item's resume
// point (and its played state) only once it has taken the report in. What asks the server about
// that item right after playback waits until the report was answered: the detail page the user
// comes back to, or it would show the state from before the playback, and the end of the program,
// which would otherwise drop the report with the event loop.
//
//     StopReports::instance().add(Repository::updatePlayStatus(...));   // the session, as it stops
//     co_await StopReports::instance().settled();                          // before asking the server

#include <QCoro/QCoroTask>
#include <QObject>

class StopReports : public QObject
{
    Q_OBJECT

public:
    // The one registry of the process (never destroyed: a report may still be answered while the
    // application object goes).
    static StopReports &instance();

    // Follows `report`, a stop report being sent, until it was answered or failed.
    void add(QCoro::Task<void> report);
    // Reports on their way now.
    int pending() const { return _pending; }
    // Ends once no stop report is on its way any more (at once when none is). A failed report
    // counts as answered: the server has nothing more to say about it.
    QCoro::Task<void> settled();

signals:
    // The last report on its way was answered.
    void allSettled();

private:
    StopReports() = default;
    QCoro::Task<void> _follow(QCoro::Task<void> report);

    int _pending = 0;
};
