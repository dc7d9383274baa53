// The C++ state behind the shared list controls, without a view:
//   - LoadMoreController notifies only when a flag really changes;
//   - LoadMoreHook runs the refresh / load callbacks on a flag's off-to-on edge only, asks for the
//     next page on a scroll landing exactly on the end (never at 0, never while a page loads), and
//     asks for it while a list that cannot scroll has a last page that brought items;
//   - the row arrows: shown past min + 1 / before max - 1, the click targets, and the 300 ms click
//     throttle on a clock the test drives;
//   - CoverTiles' geometry as the tiles use it (row tiles, grid columns, bringing a tile to the middle);
//   - the tiles' records carry every value of the cover rules;
//   - the grid's rows follow their items: a view that keeps its rows by the rows' signals alone
//     shows every item in its place after each change (no row left with another item).
#include <QAbstractItemModelTester>
#include <QJSEngine>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include "models/extension_covers.h"
#include "pages/components/cover_grid_rows.h"
#include "pages/components/cover_tiles.h"
#include "pages/components/list_scroll_state.h"
#include "pages/components/load_more_controller.h"

namespace {

// A tile's record holds each value the cover rules give, under the same name: a value the
// record lacks or drops would leave a badge, a route or a menu entry of the tile unset.
template <class Values>
void compareWithRoles(const Values &values, const QVariantMap &roles)
{
    // The roles drive the comparison through the record's meta-object, so one helper serves the
    // poster and the episode record. It runs one way: a property of the record that has no role of
    // that name is not looked at.
    const QMetaObject &meta = Values::staticMetaObject;
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        // indexOfProperty gives -1 for an unknown name. The check has to come before the read, and
        // its message names the missing role.
        const int index = meta.indexOfProperty(it.key().toLatin1().constData());
        QVERIFY2(index >= 0, qPrintable(it.key()));
        const QVariant held = meta.property(index).readOnGadget(&values);
        // The two sides hold the menu in different shapes, a list of maps against a list of
        // CoverMenuEntry, so a plain QVariant comparison cannot match them. The text keys are
        // pulled out of both, and their order counts too.
        if (it.key() == QLatin1String("menuEntries")) {
            QStringList keys;
            for (const QVariant &entry : it.value().toList())
                keys << entry.toMap().value(QStringLiteral("textKey")).toString();
            QStringList heldKeys;
            for (const CoverMenuEntry &entry : held.value<QList<CoverMenuEntry>>())
                heldKeys << entry.textKey;
            QCOMPARE(heldKeys, keys);
            // Two empty lists would compare equal, so the menu must hold at least one entry for
            // the match to mean something.
            QVERIFY(!keys.isEmpty());
            continue;
        }
        // The comparison is between QVariants, so a value stored under an unrelated type fails as
        // well as a different value.
        QVERIFY2(held == it.value(), qPrintable(it.key() + QStringLiteral(": ") + held.toString()));
    }
}

}   // namespace

// Qt Test runs each private slot as a test and calls the slot with the suffix _data first to fill
// its table. A test body runs once per table row and builds its objects anew, so no flag, click or
// item carries over between rows. `run` stays outside the slots section, as it is a helper and not
// a test.
class TestComponentStates : public QObject
{
    Q_OBJECT

    // Runs "r" callRefresh, "R" finishRefresh, "l" callLoad, "L" finishLoad.
    static void run(LoadMoreController &controller, const QString &calls)
    {
        // Calls run strictly left to right on the same controller, so a string such as "rRr"
        // spells out a history and not just a set of calls.
        for (const QChar call : calls) {
            switch (call.toLatin1()) {
            case 'r':
                controller.callRefresh();
                break;
            case 'R':
                controller.finishRefresh();
                break;
            case 'l':
                controller.callLoad();
                break;
            case 'L':
                controller.finishLoad();
                break;
            default:
                // QFAIL leaves the helper at once, so letters after an unknown one are not run and
                // the row is marked as failed.
                QFAIL("unknown call");
            }
        }
    }

private slots:
    // `notifications` counts changes of both flags in either direction, while the two run counts
    // take in only a flag going on. The last two columns are the flags left at the end.
    void flags_data()
    {
        QTest::addColumn<QString>("calls");
        QTest::addColumn<int>("notifications");
        QTest::addColumn<int>("refreshRuns");
        QTest::addColumn<int>("loadRuns");
        QTest::addColumn<bool>("refreshing");
        QTest::addColumn<bool>("loading");
        QTest::newRow("nothing") << "" << 0 << 0 << 0 << false << false;
        // The first "r" turns the flag on and notifies once; the second finds it on already, so
        // neither count moves.
        QTest::newRow("callRefresh twice runs onRefresh once") << "rr" << 1 << 1 << 0 << true << false;
        QTest::newRow("finishRefresh without a refresh does nothing") << "R" << 0 << 0 << 0 << false << false;
        QTest::newRow("finishLoad without a load does nothing") << "L" << 0 << 0 << 0 << false << false;
        // Going on and going off each notify, which makes 2, but only going on reaches
        // loadRequested.
        QTest::newRow("a load and its end: the end runs nothing") << "lL" << 2 << 0 << 1 << false << false;
        // On, ignored, off, on: three real changes, two of them off-to-on, and the flag is left
        // on.
        QTest::newRow("a second load only after finishLoad") << "llLl" << 3 << 0 << 2 << false << true;
        // The flags are independent: "l" still starts a load during a refresh, and "R" ends only
        // the refresh. Four changes, one run of each kind.
        QTest::newRow("refresh and load side by side") << "rlRL" << 4 << 1 << 1 << false << false;
        QTest::newRow("refresh again after its end") << "rRr" << 3 << 2 << 0 << true << false;
    }
    void flags()
    {
        QFETCH(QString, calls);
        LoadMoreController controller;
        LoadMoreHook hook;
        // The hook is attached while both flags are off, so the first "r" or "l" of a row is an
        // edge it can see.
        hook.setController(&controller);
        QSignalSpy changed(&controller, &LoadMoreController::changed);
        QSignalSpy refreshes(&hook, &LoadMoreHook::refreshRequested);
        QSignalSpy loads(&hook, &LoadMoreHook::loadRequested);
        // No event loop turns between these calls and the checks, so the signals must be emitted
        // within the calls themselves.
        run(controller, calls);
        // QTEST needs the value to have the type of its column, hence the casts of the spies'
        // counts to int.
        QTEST(int(changed.count()), "notifications");
        QTEST(int(refreshes.count()), "refreshRuns");
        QTEST(int(loads.count()), "loadRuns");
        QTEST(controller.isRefreshing(), "refreshing");
        QTEST(controller.isLoadingMore(), "loading");
    }

    // Attaching a hook takes the controller's flags as they are: a load already under way belongs
    // to whoever started it and is not requested a second time.
    void aControllerAlreadyOnRunsNothing()
    {
        LoadMoreController controller;
        controller.callLoad();
        LoadMoreHook hook;
        QSignalSpy loads(&hook, &LoadMoreHook::loadRequested);
        hook.setController(&controller);
        // The flag is still on from before the hook was attached, so this call changes nothing and
        // gives no edge.
        controller.callLoad();
        QCOMPARE(loads.count(), 0);
        // Only after going off can the flag rise again, and that is the first edge this hook sees.
        controller.finishLoad();
        controller.callLoad();
        QCOMPARE(loads.count(), 1);
    }

    void scroll_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("maxExtent");
        QTest::addColumn<bool>("loadingBefore");
        QTest::addColumn<bool>("asks");
        // Offset and end are equal here too, so the test for the end alone would ask; an end at 0
        // has to be ruled out separately.
        QTest::newRow("a list shorter than its view stays at 0") << 0.0 << 0.0 << false << false;
        QTest::newRow("at the end") << 1000.0 << 1000.0 << false << true;
        // There is no tolerance before the end, unlike the row arrows, which give way within one
        // pixel of it.
        QTest::newRow("half a pixel before the end") << 999.5 << 1000.0 << false << false;
        QTest::newRow("in the middle") << 500.0 << 1000.0 << false << false;
        QTest::newRow("at the end while a page loads") << 1000.0 << 1000.0 << true << false;
    }
    void scroll()
    {
        QFETCH(double, offset);
        QFETCH(double, maxExtent);
        QFETCH(bool, loadingBefore);
        LoadMoreController controller;
        // The load starts before the hook is attached, so it does not count among the requests
        // seen by the spy.
        if (loadingBefore)
            controller.callLoad();
        LoadMoreHook hook;
        hook.setController(&controller);
        QSignalSpy loads(&hook, &LoadMoreHook::loadRequested);
        hook.scrolled(offset, maxExtent);
        QTEST(loads.count() == 1, "asks");
        // After finishLoad the next landing on the end asks again.
        if (loadingBefore) {
            // The landing made during the load was dropped and not kept for later: finishing the
            // load is followed by a second landing at the same offset, and the total is one
            // request.
            controller.finishLoad();
            hook.scrolled(offset, maxExtent);
            QCOMPARE(loads.count(), 1);
        }
    }

    void fillView_data()
    {
        QTest::addColumn<bool>("canScroll");
        QTest::addColumn<bool>("broughtItems");
        QTest::addColumn<QString>("flags");   // calls made before
        QTest::addColumn<bool>("asks");
        // The one row where all conditions hold: no scrolling, items in the last page, neither
        // flag on. Each row below breaks just one of them.
        QTest::newRow("cannot scroll, page brought items") << false << true << "" << true;
        QTest::newRow("can scroll: the scroll asks") << true << true << "" << false;
        // An empty page ends the filling. Otherwise a list that stays shorter than its view would
        // go on asking for pages that bring nothing.
        QTest::newRow("the last page was empty") << false << false << "" << false;
        QTest::newRow("a page loads already") << false << true << "l" << false;
        QTest::newRow("a refresh runs") << false << true << "r" << false;
    }
    void fillView()
    {
        QFETCH(bool, canScroll);
        QFETCH(bool, broughtItems);
        QFETCH(QString, flags);
        LoadMoreController controller;
        // The flags are set before the hook exists; with the hook attached first, the "l" of one
        // row would itself be counted as a request.
        run(controller, flags);
        LoadMoreHook hook;
        hook.setController(&controller);
        hook.setLastPageBroughtItems(broughtItems);
        QSignalSpy loads(&hook, &LoadMoreHook::loadRequested);
        hook.viewChanged(canScroll);
        QTEST(loads.count() == 1, "asks");
    }

    void arrows_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("maxExtent");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::newRow("at the start") << 0.0 << 1000.0 << false << true;
        // The previous arrow needs an offset past 0 + 1, so 0.5 still counts as the start.
        QTest::newRow("half a pixel in") << 0.5 << 1000.0 << false << true;
        QTest::newRow("in the middle") << 500.0 << 1000.0 << true << true;
        // The next arrow needs an offset before 1000 - 1 = 999, so 999.5 already counts as the
        // end.
        QTest::newRow("half a pixel before the end") << 999.5 << 1000.0 << true << false;
        // With the end at 0 the limits are 1 and -1; offset 0 passes neither, and a row that fits
        // shows no arrows.
        QTest::newRow("a row that fits") << 0.0 << 0.0 << false << false;
    }
    void arrows()
    {
        QFETCH(double, offset);
        QFETCH(double, maxExtent);
        QTEST(ListScrollState::canScrollPrevious(offset, 0), "previous");
        QTEST(ListScrollState::canScrollNext(offset, maxExtent), "next");
    }

    // A click moves by 0.6 of the viewport: 0.6 * 800 = 480, so 50 becomes 530 and 900 becomes
    // 420.
    void targets_data()
    {
        QTest::addColumn<bool>("next");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("target");
        // A row with a maximum of 1000 in a viewport of 800.
        QTest::newRow("next from 50") << true << 50.0 << 530.0;
        // The target is not held within the row's range: 600 + 480 = 1080 although the end is
        // 1000, and below 300 - 480 = -80. Code that scrolls to a target must cope with values
        // outside the range.
        QTest::newRow("next from 600 aims past the end") << true << 600.0 << 1080.0;
        QTest::newRow("previous from 300 aims before the start") << false << 300.0 << -80.0;
        QTest::newRow("previous from 900") << false << 900.0 << 420.0;
    }
    void targets()
    {
        QFETCH(bool, next);
        QFETCH(double, offset);
        const double target = next ? ListScrollState::nextTarget(offset, 1000, 800)
                                   : ListScrollState::previousTarget(offset, 0, 800);
        QTEST(target, "target");
    }

    void throttle_data()
    {
        QTest::addColumn<QList<qint64>>("clicksMs");
        QTest::addColumn<QList<bool>>("accepted");
        QTest::newRow("two clicks 200 ms apart scroll once") << QList<qint64>{1000, 1200} << QList<bool>{true, false};
        // The limit is inclusive: a click exactly 300 ms after the accepted one counts.
        QTest::newRow("300 ms apart: both") << QList<qint64>{1000, 1300} << QList<bool>{true, true};
        // The wait is measured from the last accepted click. 1150 and 1299 are 150 and 299 ms
        // after 1000, 1300 is 300 ms after it and starts a new wait, and 1450 is only 150 ms into
        // that one.
        QTest::newRow("ignored clicks do not restart the wait")
            << QList<qint64>{1000, 1150, 1299, 1300, 1450} << QList<bool>{true, false, false, true, false};
        // Time 0 is a valid click time, so it must not be mistaken for "no click yet", nor may the
        // absence of a click count as one at 0; either way a click here would be judged wrongly.
        QTest::newRow("the first click at time 0") << QList<qint64>{0, 299, 600} << QList<bool>{true, false, true};
    }
    void throttle()
    {
        QFETCH(QList<qint64>, clicksMs);
        QFETCH(QList<bool>, accepted);
        ListScrollState state;
        qint64 now = 0;
        // The clock reads `now` by reference, so assigning it in the loop moves the time without
        // any real waiting.
        state.setClock([&now] { return now; });
        QList<bool> got;
        for (qint64 at : clicksMs) {
            now = at;
            got << state.acceptClick();
        }
        QCOMPARE(got, accepted);
    }

    void rowAndGrid()
    {
        // The geometry is worked out from the arguments alone, so the three objects the
        // constructor takes can be null here.
        CoverTiles tiles(nullptr, nullptr, nullptr);
        // A row 500 wide of tiles of at least 144, 16 apart: three tiles of (468 - 32) / 3.
        const CoverRowTiles row = tiles.rowTiles(500, 144, 16);
        // The padding of 16 on both sides leaves 468. Three tiles of 144 and two gaps need 464, a
        // fourth would need 624.
        QCOMPARE(row.count, 3);
        QVERIFY(qAbs(row.width - 436.0 / 3) < 1e-9);
        // Narrower than one tile plus the padding: still one tile per view width.
        QCOMPARE(tiles.rowTiles(150, 144, 16).count, 1);
        // With one tile the width is whatever the padding leaves, 150 - 32 = 118, even though that
        // is under the minimum of 144.
        QCOMPARE(tiles.rowTiles(150, 144, 16).width, 118.0);
        // A grid 1000 wide with tiles of at most 144, 16 apart: 6 columns of (1000 - 80) / 6.
        const CoverGridLayout grid = tiles.gridLayout(1000, 144, 2.0 / 3, 16, 16, tiles.itemCoverGridExtra(true));
        // Unlike a row, the grid takes no side padding off the width it is given: only the five
        // gaps, 5 * 16 = 80, leave the 1000.
        QCOMPARE(grid.columns, 6);
        QVERIFY(qAbs(grid.tileWidth - 920.0 / 6) < 1e-9);
        // The ratio is width over height, so 153.33 / (2 / 3) = 230, and the extra of 76 for the
        // caption comes on top: 306.
        QVERIFY(qAbs(grid.tileHeight - (920.0 / 6 * 1.5 + 76)) < 1e-9);
        QCOMPARE(tiles.itemCoverCaptionHeight(2, true), 76.0);
        QCOMPARE(tiles.episodeCaptionHeight(true), 28.0);
        QCOMPARE(tiles.episodeCaptionHeight(false), 44.0);
    }

    // The tiles' records carry each value of the cover rules.
    void tileValues()
    {
        CoverTiles tiles(nullptr, nullptr, nullptr);
        // Rating, year, favourite, position, percentage and count are all set to something other
        // than their defaults, so a dropped value differs from what an empty record holds.
        const Item movie = Item::fromJson(json::parse(QByteArray(
            R"({"Name":"Film","Id":"m1","Type":"Movie","CommunityRating":7.5,"ProductionYear":2019,)"
            R"("UserData":{"IsFavorite":true,"PlaybackPositionTicks":5,"PlayedPercentage":40,"UnplayedItemCount":2}})")));
        const PosterTileValues poster = tiles.posterValues(QVariant::fromValue(movie), true, false);
        // The literal checks pin the values themselves; the comparison with the roles only shows
        // that both sides agree.
        QCOMPARE(poster.name, QStringLiteral("Film"));
        QCOMPARE(poster.rating, QStringLiteral("7.5"));
        compareWithRoles(poster, CoverRoles::posterRoles(movie, {false, true}, QStringLiteral("Present")));
        const EpisodeTileValues episode = tiles.episodeValues(QVariant::fromValue(movie), false, true, QVariant());
        QCOMPARE(episode.name, QStringLiteral("Film"));
        // The percentage of 40 becomes a fraction of 1.
        QCOMPARE(episode.resumeProgress, 0.4);
        compareWithRoles(episode, CoverRoles::episodeRoles(movie, false, true, false));
        // Not an item: empty records.
        QCOMPARE(tiles.posterValues(QVariant(QStringLiteral("m1")), true, false), PosterTileValues());
    }

    void jumpToIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("tileWidth");
        QTest::addColumn<double>("viewport");
        QTest::addColumn<QVariant>("offset");
        QTest::newRow("three tiles that fit stay at 0") << 2 << 3 << 300.0 << 1920.0 << QVariant(0.0);
        // The tile starts at 16 + 10 * (200 + 16) = 2176 and its middle is at 2276; less half the
        // viewport, 500, that gives 1776.
        QTest::newRow("tile 10 of 20 in the middle") << 10 << 20 << 200.0 << 1000.0 << QVariant(1776.0);
        // Centring would give 3720, but the content is 16 + 20 * 200 + 19 * 16 + 16 = 4336 wide,
        // so the offset stops at 4336 - 1000 = 3336.
        QTest::newRow("the last tile stops at the end") << 19 << 20 << 200.0 << 1000.0 << QVariant(3336.0);
        QTest::newRow("the first tile stays at the start") << 0 << 20 << 200.0 << 1000.0 << QVariant(0.0);
        // An invalid QVariant means "do not scroll", which differs from a valid 0.0, a scroll to
        // the start.
        QTest::newRow("index = count: nothing") << 20 << 20 << 200.0 << 1000.0 << QVariant();
        QTest::newRow("index -1: nothing") << -1 << 20 << 200.0 << 1000.0 << QVariant();
        QTest::newRow("before the first layout: nothing") << 3 << 20 << 0.0 << 1000.0 << QVariant();
    }
    void jumpToIndex()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(double, tileWidth);
        QFETCH(double, viewport);
        QFETCH(QVariant, offset);
        CoverTiles tiles(nullptr, nullptr, nullptr);
        const QVariant got = tiles.jumpToIndexOffset(index, count, tileWidth, 16, 16, 16, viewport);
        QCOMPARE(got.isValid(), offset.isValid());
        if (offset.isValid())
            QCOMPARE(got.toDouble(), offset.toDouble());
    }

    // Rows kept as a view keeps them: fetched when inserted or changed, dropped when removed,
    // all fetched again on a reset. After each change they must hold the items in order,
    // `columns` a row.
    void gridRowsFollowTheirItems_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("columns");
        // A change is a verb with up to two numbers, split at the spaces. A leading "array" feeds
        // the rows from a JavaScript array instead of a model.
        QTest::addColumn<QString>("change");
        // 60 items in 7 columns end with a row of 4, so the append has to refill that row as well
        // as add new ones.
        QTest::newRow("a page appended") << 60 << 7 << "append 60";
        // The rows hold 4, 4 and 2 items and become 4, 4 and 3: no row is added, so only a
        // changed-data signal can tell the view.
        QTest::newRow("one appended into the last row") << 10 << 4 << "append 1";
        QTest::newRow("appended to an empty list") << 0 << 4 << "append 5";
        QTest::newRow("inserted at the front") << 10 << 4 << "insert 0 2";
        // Eight items remain. The third row goes, and the first two change as well, since the
        // later items move up from index 3 on.
        QTest::newRow("removed in the middle") << 10 << 4 << "remove 3 2";
        QTest::newRow("the last row removed") << 9 << 4 << "remove 8 1";
        QTest::newRow("every item removed") << 9 << 4 << "remove 0 9";
        QTest::newRow("an item changed in place") << 10 << 4 << "change 5";
        QTest::newRow("a reset to fewer items") << 10 << 4 << "reset 3";
        QTest::newRow("sorted") << 10 << 4 << "sort";
        QTest::newRow("more columns") << 10 << 4 << "columns 6";
        // Ten items go from 3 rows to 4 (3, 3, 3 and 1), so more rows appear although the source
        // did not change.
        QTest::newRow("fewer columns") << 10 << 4 << "columns 3";
        QTest::newRow("one column") << 10 << 4 << "columns 1";
        QTest::newRow("an array's columns changed") << 10 << 4 << "array columns 3";
        QTest::newRow("another array") << 10 << 4 << "array 6";
    }

    void gridRowsFollowTheirItems()
    {
        QFETCH(int, items);
        QFETCH(int, columns);
        QFETCH(QString, change);
        const QStringList words = change.split(QLatin1Char(' '));
        const bool array = words.first() == QLatin1String("array");
        // Declared before the rows and so destroyed after them: the array values handed to the
        // rows need their engine alive.
        QJSEngine engine;
        QStandardItemModel source;
        source.setItemRoleNames({{Qt::UserRole + 1, "item"}});
        // One counter names the items throughout a run, so an item added by a change never shares
        // its text with an earlier one and a stale row cannot pass for a fresh one.
        int made = 0;
        const auto row = [&made] {
            // The display text is padded to two digits because the model sorts by it, and "item
            // 10" would otherwise come before "item 2". The rows are checked on the unpadded text
            // kept under the "item" role.
            auto *item = new QStandardItem(QStringLiteral("item %1").arg(made, 2, 10, QLatin1Char('0')));
            item->setData(QStringLiteral("item %1").arg(made++), Qt::UserRole + 1);
            return item;
        };
        QStringList expected;
        // An array is not read back at the end as the model is, so its expected texts are noted
        // while it is filled.
        const auto makeArray = [&](int count) {
            QJSValue list = engine.newArray(count);
            expected.clear();
            for (int i = 0; i < count; ++i) {
                expected << QStringLiteral("item %1").arg(made);
                list.setProperty(quint32(i), QStringLiteral("item %1").arg(made++));
            }
            return list;
        };
        for (int i = 0; i < items; ++i)
            source.appendRow(row());
        CoverGridRows rows;
        // The tester follows the model's signals and checks that they fit its row counts and
        // indexes. It is attached before the items are set, so the first fill is checked too.
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        rows.setColumns(columns);
        rows.setItems(array ? makeArray(items) : engine.newQObject(&source));
        QCOMPARE(rows.count(), items);

        const auto fetch = [&rows](int r) {
            QStringList texts;
            // Elements of an array can arrive wrapped as QJSValue, so these are unwrapped before
            // being turned into text.
            for (const QVariant &item : rows.data(rows.index(r), CoverGridRows::RowItemsRole).toList())
                texts << (item.userType() == qMetaTypeId<QJSValue>() ? item.value<QJSValue>().toString() : item.toString());
            return texts;
        };
        // The one full read before the change. From here on `shown` is altered only by the
        // handlers below.
        QList<QStringList> shown;
        for (int r = 0; r < rows.rowCount(); ++r)
            shown << fetch(r);
        // The rows are read while the signal is being delivered, so the model must already answer
        // with its new items. A row read too early stays wrong unless a later signal names it.
        // Going upwards puts each row at its final index.
        connect(&rows, &QAbstractItemModel::rowsInserted, &rows, [&](const QModelIndex &, int first, int last) {
            for (int r = first; r <= last; ++r)
                shown.insert(r, fetch(r));
        });
        // Nothing is fetched here: rows that stay but now hold other items must be named by a
        // changed-data signal of their own.
        connect(&rows, &QAbstractItemModel::rowsRemoved, &rows, [&](const QModelIndex &, int first, int last) {
            shown.remove(first, last - first + 1);
        });
        connect(&rows, &QAbstractItemModel::dataChanged, &rows, [&](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
            for (int r = topLeft.row(); r <= bottomRight.row(); ++r)
                shown[r] = fetch(r);
        });
        connect(&rows, &QAbstractItemModel::modelReset, &rows, [&] {
            shown.clear();
            for (int r = 0; r < rows.rowCount(); ++r)
                shown << fetch(r);
        });

        // After "array" the verb and its number stand one word further on: "array columns 3" gives
        // the verb "columns" and a = 3. A number left out counts as 0.
        const QString verb = words.at(array ? 1 : 0);
        const int a = words.size() > (array ? 2 : 1) ? words.at(array ? 2 : 1).toInt() : 0;
        const int b = words.size() > (array ? 3 : 2) ? words.at(array ? 3 : 2).toInt() : 0;
        if (verb == QLatin1String("append")) {
            // Items go in one at a time, so a page of 60 reaches the rows as 60 separate
            // insertions and each must leave them consistent.
            for (int i = 0; i < a; ++i)
                source.appendRow(row());
        } else if (verb == QLatin1String("insert")) {
            for (int i = 0; i < b; ++i)
                source.insertRow(a + i, row());
        } else if (verb == QLatin1String("remove")) {
            source.removeRows(a, b);
        } else if (verb == QLatin1String("change")) {
            source.item(a)->setData(QStringLiteral("changed"), Qt::UserRole + 1);
        } else if (verb == QLatin1String("reset")) {
            // The rows see the source emptied and then refilled item by item, with texts numbered
            // on from the first ones.
            source.clear();
            source.setItemRoleNames({{Qt::UserRole + 1, "item"}});
            for (int i = 0; i < a; ++i)
                source.appendRow(row());
        } else if (verb == QLatin1String("sort")) {
            // A sort is announced by the source as a layout change. The handlers above do not
            // listen for that signal, so the rows must report the new order by one of the four
            // that they do.
            source.sort(0, Qt::DescendingOrder);
        } else if (verb == QLatin1String("columns")) {
            rows.setColumns(a);
        } else if (array) {
            rows.setItems(makeArray(a));
        }
        // The model is read back after the change, so the expectation follows what the source
        // really holds now.
        if (!array) {
            expected.clear();
            for (int i = 0; i < source.rowCount(); ++i)
                expected << source.item(i)->data(Qt::UserRole + 1).toString();
        }
        QCOMPARE(rows.count(), int(expected.size()));
        QList<QStringList> inRows;
        for (int i = 0; i < expected.size(); ++i) {
            // A new row starts at each multiple of the current column count: with 10 items and 6
            // columns, at 0 and 6. With no items there is no row at all, not one empty row.
            if (i % rows.columns() == 0)
                inRows << QStringList();
            inRows.last() << expected.at(i);
        }
        // The comparison uses the copy kept by signals, not a fresh read of the rows: a fresh read
        // would be right even if a signal had been left out.
        QCOMPARE(shown, inRows);
    }
};

// The tests need an application object but no window, so the main function without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestComponentStates)
#include "tst_component_states.moc"
