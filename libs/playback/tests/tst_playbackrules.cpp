// The playback rules both players share: which end of a file is a failure, when and from where a
// broken stream is loaded again on the manual clock, where an episode stands in its series, which
// report goes and when progress is due (on the clock, or by position), and libmpv's track list
// read by either player's rules.
#include "episodecursor.h"
#include "reportscheduler.h"
#include "retrypolicy.h"
#include "tracklist.h"

#include <QHash>
#include <QStringList>
#include <QTest>

#include <cmath>

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

// The episodes table stores this type in its columns, and QTest::addColumn and QFETCH need it
// known to Qt's meta-type system.
Q_DECLARE_METATYPE(std::optional<qsizetype>)

namespace {

using Report = ReportScheduler::Report;
using Status = ReportScheduler::Status;

// The clock rule: progress every 11 s, the period starting again at each change of pause or
// loading, and 1 s after loading ended.
ReportScheduler::Cadence everyElevenSeconds()
{
    // The step stays empty, which makes positionChanged() return at once under this rule.
    ReportScheduler::Cadence cadence;
    cadence.period = 11s;
    cadence.afterLoading = 1s;
    return cadence;
}

// The position rule: progress after floor(speed x 10) s of position, also before the start report.
ReportScheduler::Cadence byPosition()
{
    // With neither period nor afterLoading set, the scheduler creates no timer at all.
    ReportScheduler::Cadence cadence;
    // The floor makes whole seconds: speed 1.25 gives 12 s, and 0.05 gives 0 s, a distance that
    // even an unchanged position satisfies.
    cadence.step = [](double speed) { return std::chrono::seconds(qint64(std::floor(speed * 10.0))); };
    cadence.progressBeforeStart = true;
    return cadence;
}

// These words are the first half of the "why@ms" strings the clock table expects, so a change here
// must be made there too.
QString dueText(ReportScheduler::Due due)
{
    switch (due) {
    case ReportScheduler::Due::Period:
        return QStringLiteral("period");
    case ReportScheduler::Due::AfterLoading:
        return QStringLiteral("loaded");
    case ReportScheduler::Due::Moved:
        return QStringLiteral("moved");
    }
    return {};
}

// An unknown name gives none, which lets the calling test fail on a mistyped step instead of
// running some other report.
std::optional<Report> reportNamed(const QString &name)
{
    static const QHash<QString, Report> names{{"start", Report::Start}, {"pause", Report::Pause}, {"unpause", Report::Unpause}, {"progress", Report::Progress}, {"stop", Report::Stop}};
    const auto it = names.constFind(name);
    // The second branch names its type because std::nullopt and a plain Report have no common type
    // for the conditional.
    return it == names.cend() ? std::nullopt : std::optional<Report>(*it);
}

// "id type" and the flags and texts an entry has, e.g. "3 sub selected lang=jpn".
QString describe(const MpvTrack &t)
{
    // The order of the parts is fixed by the expected strings of the track table: id, type,
    // selection flags, main, external, file, title, lang. A missing type prints as "-" so that the
    // second place is never empty.
    QStringList parts{QString::number(t.id), t.type.value_or("-")};
    if (t.selected)
        parts << "selected";
    if (t.secondarySelected)
        parts << "secondary";
    // Tests for presence and not for a non-zero value, so a main-selection of 0 prints as "main=0"
    // and stays distinct from a missing one.
    if (t.mainSelection)
        parts << QStringLiteral("main=%1").arg(*t.mainSelection);
    if (t.external)
        parts << "external";
    if (t.externalFilename)
        parts << "file=" + *t.externalFilename;
    if (t.title)
        parts << "title=" + *t.title;
    if (t.lang)
        parts << "lang=" + *t.lang;
    return parts.join(' ');
}

}   // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table whose rows the
// slot of the same name then runs through. Each run builds its own objects, so no row depends on
// the one before.
class TestPlaybackRules : public QObject
{
    Q_OBJECT

private slots:
    void failure_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("error");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<bool>("failed");
        // An error is a failure whatever the position and length, hence the zeros in both columns.
        QTest::newRow("error") << int(MPV_END_FILE_REASON_ERROR) << -13 << qint64(0) << qint64(0) << true;
        QTest::newRow("redirect with an error") << int(MPV_END_FILE_REASON_REDIRECT) << -5 << qint64(0) << qint64(0) << true;
        QTest::newRow("redirect without") << int(MPV_END_FILE_REASON_REDIRECT) << 0 << qint64(0) << qint64(0) << false;
        // This row and the next enclose the limit: 89,000 is below 0.9 x 100,000 = 90,000, while
        // 90,000 is not, since the comparison is strict.
        QTest::newRow("end at 89 %") << int(MPV_END_FILE_REASON_EOF) << 0 << qint64(89'000) << qint64(100'000) << true;
        QTest::newRow("end at 90 %") << int(MPV_END_FILE_REASON_EOF) << 0 << qint64(90'000) << qint64(100'000) << false;
        // With a length of zero there is nothing to take 90 % of, so the end is accepted as a
        // normal one.
        QTest::newRow("end, length unknown") << int(MPV_END_FILE_REASON_EOF) << 0 << qint64(5'000) << qint64(0) << false;
        // Stop and quit come at 1 s of 100 s, early enough to fail the position check, and so
        // prove that the check applies to an end of file alone.
        QTest::newRow("stop") << int(MPV_END_FILE_REASON_STOP) << 0 << qint64(1'000) << qint64(100'000) << false;
        QTest::newRow("quit") << int(MPV_END_FILE_REASON_QUIT) << 0 << qint64(1'000) << qint64(100'000) << false;
    }
    void failure()
    {
        QFETCH(int, reason);
        QFETCH(int, error);
        QFETCH(qint64, positionMs);
        QFETCH(qint64, durationMs);
        QFETCH(bool, failed);
        // The table carries the reason and the times as plain integers; they become libmpv's enum
        // and milliseconds only here.
        QCOMPARE(RetryPolicy::isFailure(mpv_end_file_reason(reason), error, Ms(positionMs), Ms(durationMs)), failed);
    }

    // Reloads after the delay, from the position (from the load's start when it broke at the very
    // end), five times, then gives up; a pending reload is dropped by a new file.
    void reloads()
    {
        // Time passes only through advance(), so the delay is tested to the millisecond without
        // waiting. The clock is declared first and therefore outlives the policy that holds timers
        // made from it.
        ManualTimerSource clock;
        RetryPolicy retries(clock);
        QList<Ms> reloads;
        const auto reload = [&reloads](Ms from) { reloads.append(from); };

        // The position differs from the length, so the reload is to start at 30 s and the load
        // start of 5 s is ignored.
        QVERIFY(retries.failed(30s, 100s, 5s, reload));
        // One millisecond short of the delay: a reload that came early would show in the next
        // check.
        clock.advance(RetryPolicy::kDelay - 1ms);
        QVERIFY(reloads.isEmpty());
        clock.advance(1ms);
        QCOMPARE(reloads, (QList<Ms>{30s}));
        QVERIFY(!retries.isPending());

        // Position and length are equal, which selects the load start: reloading from 100 s would
        // only meet the end again.
        QVERIFY(retries.failed(100s, 100s, 5s, reload));
        clock.advance(RetryPolicy::kDelay);
        QCOMPARE(reloads.last(), Ms(5s));
        QCOMPARE(retries.retryPosition(), std::optional<Ms>(5s));

        // Two failures are counted by now, so i takes 2, 3 and 4 and the loop adds three reloads,
        // five in all. The count is read only once, before the loop, although it grows with each
        // failure inside.
        for (int i = retries.count(); i < RetryPolicy::kMaxRetries; ++i) {
            QVERIFY(retries.failed(7s, 100s, 0s, reload));
            clock.advance(RetryPolicy::kDelay);
        }
        QCOMPARE(reloads.size(), RetryPolicy::kMaxRetries);
        QVERIFY2(!retries.failed(7s, 100s, 0s, reload), "the sixth failure gives up");
        // Letting another delay pass shows that the refused failure left no timer behind; the
        // return value alone would not prove it.
        clock.advance(RetryPolicy::kDelay);
        QCOMPARE(reloads.size(), RetryPolicy::kMaxRetries);

        // A failure is accepted again only because the count went back to zero; the second reset
        // then comes while that reload is pending, so the list must still hold five entries after
        // the delay.
        retries.reset();
        QCOMPARE(retries.count(), 0);
        QVERIFY(retries.failed(1s, 100s, 0s, reload));
        retries.reset();
        clock.advance(RetryPolicy::kDelay);
        QCOMPARE(reloads.size(), RetryPolicy::kMaxRetries);
    }

    // The count clears only once playback got 10 s past the place of the last reload.
    void recovery()
    {
        ManualTimerSource clock;
        RetryPolicy retries(clock);
        // The reload does nothing, as only the count matters here. The retry place is 20 s, which
        // puts the recovery limit at 20 + 10 = 30 s.
        QVERIFY(retries.failed(20s, 100s, 0s, [](Ms) {}));
        clock.advance(RetryPolicy::kDelay);
        retries.reached(29'999ms);
        QCOMPARE(retries.count(), 1);
        // The limit itself counts as recovered, and the retry place is cleared together with the
        // count.
        retries.reached(30s);
        QCOMPARE(retries.count(), 0);
        QCOMPARE(retries.retryPosition(), std::nullopt);
    }

    void episodes_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("season");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<std::optional<qsizetype>>("current");
        QTest::addColumn<std::optional<qsizetype>>("next");
        QTest::addColumn<std::optional<qsizetype>>("previous");
        using O = std::optional<qsizetype>;
        QTest::newRow("first, by id") << "a" << qint64(1) << qint64(1) << O(0) << O(1) << O();
        // Season 9 and number 9 are in no entry, so a match at position 1 can only come from the
        // id.
        QTest::newRow("middle, by id") << "b" << qint64(9) << qint64(9) << O(1) << O(2) << O(0);
        QTest::newRow("last, by id") << "c" << qint64(2) << qint64(1) << O(2) << O() << O(1);
        // No entry has the id "b2", so the second search runs and finds season 1, number 2 at
        // position 1.
        QTest::newRow("another version, by season and number") << "b2" << qint64(1) << qint64(2) << O(1) << O(2) << O(0);
        // Without a current position there are no neighbours either: next() must not fall back to
        // the first entry.
        QTest::newRow("not in the list") << "z" << qint64(3) << qint64(1) << O() << O() << O();
    }
    void episodes()
    {
        QFETCH(QString, id);
        QFETCH(qint64, season);
        QFETCH(qint64, number);
        QFETCH(std::optional<qsizetype>, current);
        QFETCH(std::optional<qsizetype>, next);
        QFETCH(std::optional<qsizetype>, previous);
        // The third entry opens season 2, so the step from position 1 to 2 also shows that
        // neighbours go by list order and cross from one season into the next.
        const QList<EpisodeKey> list{{"a", 1, 1}, {"b", 1, 2}, {"c", 2, 1}};
        const EpisodeCursor cursor(list, {id, season, number});
        QCOMPARE(cursor.current(), current);
        QCOMPARE(cursor.next(), next);
        QCOMPARE(cursor.previous(), previous);
    }

    // Which report goes after which: a sequence of "report" (the file's length known) or
    // "report@0" (not known yet), each answered "+" (goes, and becomes the status) or "-".
    void reportGates_data()
    {
        QTest::addColumn<bool>("progressBeforeStart");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("outcomes");
        QTest::addColumn<int>("status");
        // Each character of the outcomes answers the step at the same place. The four refusals
        // leave the status at None, and the start then sets Playing.
        QTest::newRow("nothing but a start before the start")
            << false << QStringList{"pause", "unpause", "progress", "stop", "start"} << "----+" << int(Status::Playing);
        // The pause is refused because nothing has started; the progress records TimeUpdate, which
        // counts as started, and that lets the stop through.
        QTest::newRow("progress before the start where the rule allows it; a stop then goes")
            << true << QStringList{"pause", "progress", "stop"} << "-++" << int(Status::Stopped);
        // A repeated report is refused because the status already equals it: after the first pause
        // the status is Paused, so the second changes nothing and the unpause goes.
        QTest::newRow("a pause or unpause only when it changes what was reported")
            << false << QStringList{"start", "pause", "pause", "unpause", "unpause", "pause"} << "++-+-+"
            << int(Status::Paused);
        // Playing is not Unpaused, so the first unpause goes. The progress then overwrites
        // Unpaused with TimeUpdate, and the same unpause goes a second time.
        QTest::newRow("an unpause right after the start")
            << false << QStringList{"start", "unpause", "progress", "unpause", "pause"} << "+++++" << int(Status::Paused);
        // The rule allows progress before a start, yet it is refused here: Stopped is checked
        // apart from None, and only None is covered by the rule.
        QTest::newRow("nothing but the next start after the stop")
            << true << QStringList{"start", "stop", "pause", "unpause", "progress", "stop", "start", "progress"}
            << "++----++" << int(Status::TimeUpdate);
        // Start and stop do not look at the length; the three reports between them need it, and
        // their refusals leave the status at Playing for the stop to find.
        QTest::newRow("no pause nor progress while the length is not known, the stop all the same")
            << true << QStringList{"start", "pause@0", "unpause@0", "progress@0", "stop@0"} << "+---+"
            << int(Status::Stopped);
    }
    void reportGates()
    {
        QFETCH(bool, progressBeforeStart);
        QFETCH(QStringList, steps);
        QFETCH(QString, outcomes);
        QFETCH(int, status);
        ManualTimerSource clock;
        ReportScheduler::Cadence cadence;
        cadence.progressBeforeStart = progressBeforeStart;
        // The callback is empty because a cadence without period, loading delay or step never
        // makes progress due; only the gates are under test.
        ReportScheduler reports(
            cadence, [](ReportScheduler::Due) {}, clock);
        QCOMPARE(reports.status(), Status::None);
        QString got;
        for (const QString &step : steps) {
            const std::optional<Report> report = reportNamed(step.section('@', 0, 0));
            // The optional has to be checked before it is dereferenced below, and the message
            // names the step that could not be read.
            QVERIFY2(report, qPrintable(step));
            // Any length other than zero counts as known, so 1200 s has no meaning beyond that.
            // The conditional mixes seconds and milliseconds, whose common type is milliseconds.
            const Ms duration = step.endsWith("@0") ? 0ms : 1200s;
            // due() has to be asked before claim(): a claim that succeeds changes the status, so
            // after a claimed pause the same question would be answered with no.
            const bool due = reports.due(*report, duration);
            QCOMPARE(reports.claim(*report, duration), due);
            got += due ? '+' : '-';
        }
        QCOMPARE(got, outcomes);
        QCOMPARE(int(reports.status()), status);
    }

    // Progress on the clock: every 11 s, from the last change of pause or loading; once 1 s after
    // loading ended; nothing after a halt. Each step is "restart", "loading=1", "loading=0",
    // "halt" or "+<ms>" (the clock moves); each report is "<why>@<ms>".
    void reportsOnTheClock_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        // The first 10,999 ms must bring nothing. The single step of 22,000 ms spans two periods,
        // so the timer has to fire twice within it, at 22,000 and at 33,000.
        QTest::newRow("every 11 s from the opening")
            << QStringList{"restart", "+10999", "+1", "+22000"} << QStringList{"period@11000", "period@22000", "period@33000"};
        // The restart at 8,000 moves the next report to 8,000 + 11,000 = 19,000; without it one
        // would come at 11,000.
        QTest::newRow("a pause change starts the period again")
            << QStringList{"restart", "+8000", "restart", "+10999", "+1"} << QStringList{"period@19000"};
        // Loading ends at 5,000 + 3,000 = 8,000. From there the single report comes at 9,000 and
        // the period at 19,000, exactly where the last step ends.
        QTest::newRow("a second after a seek or buffering ended, the period from there")
            << QStringList{"restart", "+5000", "loading=1", "+3000", "loading=0", "+11000"}
            << QStringList{"loaded@9000", "period@19000"};
        // The report was set for 1,000 and is dropped at 500. The period starts again at 500 too
        // and would run out at 11,500, well after the clock stops at 5,500.
        QTest::newRow("loading again before the second is over drops that report")
            << QStringList{"loading=0", "+500", "loading=1", "+5000"} << QStringList{};
        // At 500 both timers are running, so the 30 s of silence prove that halt() stops the one
        // as well as the other.
        QTest::newRow("nothing after the stop")
            << QStringList{"restart", "loading=0", "+500", "halt", "+30000"} << QStringList{};
        // A halt is not final: the loading change at 5,000 starts the period again, even though
        // loading has begun and not ended, which gives 16,000.
        QTest::newRow("the next file starts it again")
            << QStringList{"restart", "halt", "+5000", "loading=1", "+11000"} << QStringList{"period@16000"};
    }
    void reportsOnTheClock()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        ManualTimerSource clock;
        QStringList got;
        ReportScheduler reports(
            everyElevenSeconds(), [&](ReportScheduler::Due due) {
                // The time is read inside the callback, so it is the moment the timer fired and
                // not the end of the advance() that contained it.
                got << QStringLiteral("%1@%2").arg(dueText(due)).arg(clock.now().count());
            },
            clock);
        for (const QString &step : steps) {
            if (step.startsWith('+'))
                clock.advance(Ms(step.mid(1).toLongLong()));
            else if (step == "restart")
                reports.restart();
            else if (step.startsWith("loading="))
                reports.loadingChanged(step.endsWith('1'));
            else if (step == "halt")
                reports.halt();
            else
                QFAIL(qPrintable(step));
        }
        // Compared once before the position change and once after it, so a failure tells which of
        // the two rules produced a wrong report.
        QCOMPARE(got, expected);
        // Position changes play no part in this rule.
        reports.positionChanged(600s, 1200s, 1.0);
        QCOMPARE(got, expected);
    }

    // Progress by position: once playback moved floor(speed x 10) s from where it was last due,
    // in either direction; nothing while the length is not known. Each step is
    // "<position s>" or "<position s>x<speed>", or "<position s>@0" (length not known); each
    // report is the position it was due at.
    void reportsByPosition_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("expected");
        // From 20 the next position is 31, a distance of 11 s. The reference then becomes 31 and
        // not 30: steps count from where progress was due, not on a fixed grid.
        QTest::newRow("every 10 s at normal speed")
            << QStringList{"1", "9.999", "10", "19.5", "20", "31"} << QList<int>{10, 20, 31};
        // The step is floor(12.5) = 12 s, so 11 s is too short both from 0 to 11 and from 12 to
        // 23.
        QTest::newRow("12 s at 1.25")
            << QStringList{"11x1.25", "12x1.25", "23x1.25", "24x1.25"} << QList<int>{12, 24};
        // The speed of the current call sets the step: 25 is 15 s from the reference of 10, enough
        // at 0.5 but not at 2.0, where 30 is the first to reach 20 s.
        QTest::newRow("5 s at 0.5, 20 s at 2.0")
            << QStringList{"5x0.5", "10x0.5", "25x2.0", "30x2.0"} << QList<int>{5, 10, 30};
        // After 20 the move to 25 is too short and leaves the reference alone, so 10 is measured
        // from 20 and is due; 1 is only 9 s from there.
        QTest::newRow("a seek back counts as far as one ahead")
            << QStringList{"20", "25", "10", "1"} << QList<int>{20, 10};
        // The reference stays at 0 while the length is unknown. Had it moved to 30, the step back
        // to 9.9 would be 20.1 s and would count as due.
        QTest::newRow("nothing while the length is not known, and the distance is kept")
            << QStringList{"30@0", "31@0", "9.9"} << QList<int>{};
        // The step is floor(0.5) = 0 s, which any distance reaches. Both positions, 100 and 200
        // ms, show as 0 because the result is cut to whole seconds.
        QTest::newRow("below a tenth of normal speed, every change")
            << QStringList{"0.1x0.05", "0.2x0.05"} << QList<int>{0, 0};
    }
    void reportsByPosition()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, expected);
        ManualTimerSource clock;
        QList<Ms> due;
        // The callback is told only the reason, so the position is shared with it through this
        // variable, which has to be set before each positionChanged().
        Ms position{0};
        ReportScheduler reports(
            byPosition(), [&](ReportScheduler::Due why) {
                // On a mismatch QCOMPARE returns from the lambda only; the position is then not
                // recorded, and the test function itself runs on.
                QCOMPARE(why, ReportScheduler::Due::Moved);
                due << position;
            },
            clock);
        for (const QString &step : steps) {
            const bool lengthKnown = !step.endsWith("@0");
            const QString move = step.section('@', 0, 0);
            // A step without "x" runs at normal speed; the "@0" was cut off before, so it cannot
            // spoil the number.
            const double speed = move.contains('x') ? move.section('x', 1).toDouble() : 1.0;
            // Rounded and not cut, because a product such as 9.999 x 1000 may come out slightly
            // below the whole number and lose a millisecond.
            position = Ms(qint64(std::llround(move.section('x', 0, 0).toDouble() * 1000)));
            reports.positionChanged(position, lengthKnown ? 1200s : 0s, speed);
        }
        QList<int> got;
        for (const Ms at : due)
            got << int(std::chrono::duration_cast<std::chrono::seconds>(at).count());
        QCOMPARE(got, expected);
        // Pause, loading and halts play no part in this rule: no timer runs.
        reports.restart();
        // The end of loading would start both timers if they existed, which makes it the strongest
        // call to check for this rule.
        reports.loadingChanged(false);
        QVERIFY(!reports.isPeriodRunning());
        QCOMPARE(clock.activeCount(), 0);
    }

    // libmpv's track list by either rule set; "none" when the text is not a list.
    void trackList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dropWithoutId");
        QTest::addColumn<bool>("strict");
        QTest::addColumn<bool>("mainSelectionIsSecondary");
        QTest::addColumn<QStringList>("expected");
        // The first entry holds a key the parser does not read, which must do no harm, and the
        // last has a null language, which is read as none even with strict.
        const QString list = R"([{"id":1,"type":"video","selected":true,"codec":"h264"},
            {"id":2,"type":"audio","lang":"jpn","title":"Main","selected":true,"main-selection":0},
            {"id":3,"type":"sub","selected":true,"main-selection":1,"external":true,"external-filename":"subs/x.srt"},
            {"id":4,"type":"sub","selected":false,"lang":null}])";
        // These two entries come out alike under both rule sets: one has no main-selection, and
        // the other's 0 is not the value the secondary rule looks for.
        const QStringList common{"1 video selected", "2 audio selected main=0 title=Main lang=jpn"};
        QTest::newRow("libmpv's list, main selection kept")
            << list << true << true << false
            << (common + QStringList{"3 sub selected main=1 external file=subs/x.srt", "4 sub"});
        // The selection moves from one flag to the other, while the main-selection value itself is
        // kept and still printed.
        QTest::newRow("libmpv's list, main selection 1 as the secondary")
            << list << false << false << true
            << (common + QStringList{"3 sub secondary main=1 external file=subs/x.srt", "4 sub"});
        // The id is absent in the first entry and null in the second; both read as none, and null
        // is no wrong form even with strict.
        const QString withoutId = R"([{"type":"audio","lang":"eng"},{"id":null,"type":"sub"},{"id":5,"type":"sub"}])";
        QTest::newRow("without an id, dropped") << withoutId << true << true << false << QStringList{"5 sub"};
        // Both entries become track 0, so under this rule an id need not be unique within the
        // list.
        QTest::newRow("without an id, track 0")
            << withoutId << false << false << true << QStringList{"0 audio lang=eng", "0 sub", "5 sub"};
        const QString forms = R"([{"id":"2","type":"audio"},{"id":2.7,"type":"audio"},{"id":6,"lang":5},
            {"id":7,"selected":1},{"id":8,"main-selection":"1","selected":true}])";
        // A text as id, a number as language, a number as flag and a text as main-selection each
        // fail their entry. The 2.7 is a real number and is cut to 2, so its entry stays.
        QTest::newRow("other forms, strict: those entries dropped, a real id cut")
            << forms << true << true << false << QStringList{"2 audio"};
        // Neither "2" nor 2.7 gives a usable id, so both become 0. The text "1" as main-selection
        // reads as none, so the secondary rule does not apply and entry 8 stays selected.
        QTest::newRow("other forms, read as Qt converts them")
            << forms << false << false << true
            << QStringList{"0 audio", "0 audio", "6 - lang=5", "7 -", "8 - selected"};
        // Such values are passed over before any reading, so strict does not turn them into a
        // failure of the whole list.
        QTest::newRow("entries that are not objects are left out")
            << R"([7, "text", [1], {"id":9,"type":"sub"}])" << true << true << false << QStringList{"9 sub"};
        // An empty list is a valid result without tracks and must stay distinct from "none", which
        // stands for text that could not be read as a list.
        QTest::newRow("an empty list") << "[]" << false << false << true << QStringList{};
        QTest::newRow("an object is not a list") << R"({"id":1})" << false << false << true << QStringList{"none"};
        QTest::newRow("not JSON") << "not json" << true << true << false << QStringList{"none"};
    }
    void trackList()
    {
        QFETCH(QString, text);
        QFETCH(bool, dropWithoutId);
        QFETCH(bool, strict);
        QFETCH(bool, mainSelectionIsSecondary);
        QFETCH(QStringList, expected);
        // The values are matched to the fields by position, and all three are bool: reordering the
        // fields of TrackListRules would swap the rules here without a compile error.
        const TrackListRules rules{dropWithoutId, strict, mainSelectionIsSecondary};
        const std::optional<QList<MpvTrack>> tracks = parseTrackList(text, rules);
        QStringList got;
        if (!tracks)
            got << "none";
        else
            for (const MpvTrack &t : *tracks)
                got << describe(t);
        QCOMPARE(got, expected);
    }
};

// The tests need no window system, so the main function sets up only a core application. The moc
// output is included below because the Q_OBJECT class is defined in this source and not in a
// header.
QTEST_GUILESS_MAIN(TestPlaybackRules)
#include "tst_playbackrules.moc"
