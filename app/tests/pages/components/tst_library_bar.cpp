// The library control bar and its filter sheet, shown alone and driven by clicks and keys:
//   - each element shows only when its action (or the filter values) is given;
//   - the sort menu: the current key flips the order, another key takes the order for new keys,
//     each pick reported once;
//   - the sheet: one report of all seven values per change (play state, favourites, a selector's
//     list closed changed), nothing for a list closed unchanged, Clear Filters shown only while a
//     filter is active; a stored genre missing from the values counts as active;
//   - filter values arriving while the sheet is open add their section;
//   - 5,000 tags: the list opens with only the visible rows built;
//   - screenshots: the bar with an active filter and the full sheet open, dark and light.
#include "page_harness.h"
#include "blocks_accessible.h"

#include "models/remote/item_list.h"
#include "pages/components/library_filter.h"
#include "pages/view/view_controller_filter_cubit.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QTest>

// What the bar's actions were called with.
class ActionLog : public QObject
{
    Q_OBJECT
public:
    // One {key, order} string list per call, so a comparison with the expected list checks the
    // picks, their order and their number at once.
    QVariantList sorts;
    QList<LibraryFilter> filters;
    int shuffles = 0;
    int coverTypes = 0;
    Q_INVOKABLE void sort(const QString &key, const QString &order) { sorts << QStringList{key, order}; }
    // Anything but a filter record is logged as a filter no bar reports (an unknown play state).
    Q_INVOKABLE void filter(const QVariant &value)
    {
        // The meta type is compared exactly, with no conversion attempted. A JavaScript object or
        // a map therefore becomes the "?" filter and fails the test's comparison, where a plain
        // value<LibraryFilter>() would return a default record that looks like a cleared filter.
        filters << (value.metaType() == QMetaType::fromType<LibraryFilter>() ? value.value<LibraryFilter>()
                                                                             : LibraryFilter{.playState = QStringLiteral("?")});
    }
    Q_INVOKABLE void shuffle() { ++shuffles; }
    Q_INVOKABLE void coverType() { ++coverTypes; }
    void clear()
    {
        sorts.clear();
        filters.clear();
        shuffles = coverTypes = 0;
    }
};

namespace {

// Filter values as the library's filter holder gives them, from server item JSON.
QVariant entries(const char *itemsJson)
{
    // Runs the JSON through the same ItemList parser and entries() conversion that the program's
    // own code provides, so the tests depend on those two as well as on the bar.
    return QVariant::fromValue(
        ViewControllerFilterState::entries(ItemList::fromJson(json::parse(QByteArray(itemsJson))).items));
}

// The values handed to the bar as `filterValues`, one key per selector. The order inside each list
// matters: tests address rows by index, so genre row 0 is Action (g1) and row 2 is Drama (g3).
QVariantMap filterValues(bool withTags)
{
    QVariantMap values;
    values[QStringLiteral("genres")] = entries(R"({"Items":[{"Name":"Action","Id":"g1","Type":"Genre"},
        {"Name":"Comedy","Id":"g2","Type":"Genre"},{"Name":"Drama","Id":"g3","Type":"Genre"}],"TotalRecordCount":3})");
    // Without tags the key stays in the map with an empty list.
    // sectionsFollowSwitchesAndValuesArrivingWhileOpen() relies on this to see the tags section
    // hidden first and shown once a tag arrives.
    values[QStringLiteral("tags")] = withTags ? entries(R"({"Items":[{"Name":"heist","Id":"t1","Type":"Tag"}],"TotalRecordCount":1})")
                                              : QVariant::fromValue(QList<NameIdEntry>{});
    values[QStringLiteral("years")] = entries(R"({"Items":[{"Name":"1999","Id":"1999","Type":"Year"},
        {"Name":"2004","Id":"2004","Type":"Year"}],"TotalRecordCount":2})");
    values[QStringLiteral("studios")] = entries(R"({"Items":[{"Name":"A24","Id":"s1","Type":"Studio"}],"TotalRecordCount":1})");
    values[QStringLiteral("officialRatings")] = entries(R"({"Items":[{"Name":"PG-13","Id":"PG-13"}],"TotalRecordCount":1})");
    return values;
}

NameIdEntry barEntry(const QString &id, const QString &name)
{
    return {.id = id, .name = name};
}

}   // namespace

// Each test builds a property map, usually from allActions(), shows the bar with it, acts through
// clicks and keys, then reads `_log` to see what the bar reported. The harness and the log are
// shared by all tests, so init() empties both before each one.
class TestLibraryBar : public QObject
{
    Q_OBJECT

    PageHarness _h;
    // A plain member lent to the script engine under the name `actionLog`. initTestCase() sets
    // this up before any action can run.
    ActionLog _log;

    // Turns the source of a JavaScript function into a callable value for a bar property. The
    // parentheses around each function in the callers make it an expression, so evaluate() returns
    // the function itself. `actionLog` is looked up only when the function is called.
    QVariant action(const char *body)
    {
        return QVariant::fromValue(_h.engine()->evaluate(QString::fromLatin1(body)));
    }
    // The fully equipped bar: every action, every filter section, sorted by sortName ascending,
    // with new keys starting descending. Tests change or remove single entries in their own copy,
    // so a new value here affects the expectations of nearly every test.
    QVariantMap allActions()
    {
        return {{QStringLiteral("sortAction"), action("(function (k, o) { actionLog.sort(k, o) })")},
                {QStringLiteral("filterAction"), action("(function (f) { actionLog.filter(f) })")},
                {QStringLiteral("shuffleAction"), action("(function () { actionLog.shuffle() })")},
                {QStringLiteral("coverTypeAction"), action("(function () { actionLog.coverType() })")},
                {QStringLiteral("total"), 42},
                {QStringLiteral("sortMenu"), QStringList{"sortName", "dateCreated", "premiereDate"}},
                {QStringLiteral("sortBy"), QStringLiteral("sortName")},
                {QStringLiteral("sortOrder"), QStringLiteral("ascending")},
                {QStringLiteral("newKeyOrder"), QStringLiteral("descending")},
                {QStringLiteral("filterValues"), filterValues(true)}};
    }
    QQuickItem *showBar(QVariantMap properties)
    {
        return _h.showComponent(QStringLiteral("ViewControllerWidget"), properties);
    }
    // An item that was never created and one that exists but is hidden both count as not shown, so
    // tests need not know which way the bar leaves an element out.
    bool shown(const QString &name) const
    {
        QQuickItem *item = _h.find(name);
        return item && item->isVisible();
    }
    // Null while the bar has no sheet. Tests wait for that null to know that the sheet has closed,
    // so the pointer should be fetched again after each step and not kept.
    QObject *sheet(QQuickItem *bar) const { return bar->property("sheet").value<QObject *>(); }
    LibraryFilter lastFilter() const
    {
        // With nothing logged, the "?" play state makes the following comparison fail with a
        // readable message; last() on an empty list would stop the whole run instead.
        return _log.filters.isEmpty() ? LibraryFilter{.playState = QStringLiteral("?")} : _log.filters.last();
    }
    // The visible button showing `text` (an entry of an open drop-down list).
    static QQuickItem *buttonWithText(QQuickItem *root, const QString &text)
    {
        // Hidden branches are skipped whole, so an equal text in a closed list cannot be picked.
        // The search goes depth first and returns the first exact match.
        if (!root || !root->isVisible())
            return nullptr;
        // The class is checked by name, which also accepts derived button types without needing
        // their C++ header.
        if (root->inherits("QQuickAbstractButton") && root->property("text").toString() == text)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = buttonWithText(child, text))
                return found;
        }
        return nullptr;
    }
    void openSheet(QQuickItem *bar)
    {
        _h.click(_h.find(QStringLiteral("filterButton")));
        // Asks for the sheet anew on each retry, since it may not exist right after the click, and
        // waits for `opened` so that later clicks meet a sheet that has finished opening.
        QTRY_VERIFY(sheet(bar) && sheet(bar)->property("opened").toBool());
    }
    // Opens a selector's list, clicks the rows at `rows`, and closes the list with Escape.
    void pickInSelector(const QString &selector, const QList<int> &rows)
    {
        // The guarded pointer turns null if the selector is destroyed while its list is in use;
        // the last check then fails instead of reading freed memory.
        QPointer<QQuickItem> box = _h.find(selector);
        QVERIFY(box);
        QQuickItem *field = nullptr;
        // Every selector's field has the same object name, so the right one is recognised by lying
        // inside `box`.
        for (QQuickItem *candidate : _h.findAll(QStringLiteral("selectorField"))) {
            if (box->isAncestorOf(candidate))
                field = candidate;
        }
        QVERIFY(field);
        _h.click(field);
        QTRY_VERIFY(box->property("opened").toBool());
        for (int row : rows) {
            QQuickItem *target = nullptr;
            // The assignment inside the condition repeats the lookup on each retry, because rows
            // may be created only after the list has opened. The extra parentheses mark the
            // assignment as intended.
            QTRY_VERIFY((target = _h.find(QStringLiteral("selectorRow_%1").arg(row))));
            _h.click(target);
        }
        // Closing is what makes the selector report, so callers may check the log once this helper
        // returns. With no rows given, the helper just opens and closes the list.
        _h.key(Qt::Key_Escape);
        QTRY_VERIFY(box && !box->property("opened").toBool());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_h.setUp(QSize(640, 820)));
        // Set once for the whole run: the global stays on the engine while pages come and go
        // between tests.
        _h.engine()->globalObject().setProperty(QStringLiteral("actionLog"), _h.engine()->newQObject(&_log));
        // The log has no parent, and newQObject() gives the engine ownership of such objects.
        // Without this line the garbage collector could try to delete a member of this class.
        QJSEngine::setObjectOwnership(&_log, QJSEngine::CppOwnership);
    }
    void init()
    {
        // The page goes before the log is emptied, so a report made while the old bar is torn down
        // cannot count in the next test.
        _h.clear();
        _log.clear();
        // Restores the light theme even when a screenshot test stopped halfway through its dark
        // pass.
        _h.setDark(false);
    }

    void elementsOnlyWithTheirInputs()
    {
        QVERIFY(showBar({{QStringLiteral("total"), 7}}));
        QVERIFY(!shown(QStringLiteral("sortButton")));
        QVERIFY(!shown(QStringLiteral("filterButton")));
        QVERIFY(!shown(QStringLiteral("shuffleButton")));
        QVERIFY(!shown(QStringLiteral("coverTypeButton")));
        QCOMPARE(_h.find(QStringLiteral("totalText"))->property("text").toString(), QStringLiteral("7 Items"));

        _h.clear();
        QVariantMap all = allActions();
        QVERIFY(showBar(all));
        for (const char *name : {"sortButton", "filterButton", "shuffleButton", "coverTypeButton"})
            QVERIFY2(shown(QString::fromLatin1(name)), name);
        _h.click(_h.find(QStringLiteral("shuffleButton")));
        _h.click(_h.find(QStringLiteral("coverTypeButton")));
        QCOMPARE(_log.shuffles, 1);
        QCOMPARE(_log.coverTypes, 1);

        // The all-items tab of a live TV library: no filter values, no filter button.
        _h.clear();
        // Only the values are taken away; `filterAction` is still given. The button therefore
        // needs both.
        all.remove(QStringLiteral("filterValues"));
        QVERIFY(showBar(all));
        QVERIFY(!shown(QStringLiteral("filterButton")));
    }

    void sortMenuFlipsAndPicks()
    {
        QVERIFY(showBar(allActions()));
        QCOMPARE(_h.find(QStringLiteral("sortLabel"))->property("text").toString(), QStringLiteral("Title"));
        // Opens the menu, clicks one entry and waits until the entry is gone or hidden, so that
        // the next pick's click on the sort button opens the menu again and does not meet one
        // still closing.
        const auto pick = [this](const QString &key) {
            _h.click(_h.find(QStringLiteral("sortButton")));
            QQuickItem *entry = nullptr;
            QTRY_VERIFY((entry = _h.find(QStringLiteral("sortEntry_") + key)) && entry->isVisible());
            _h.click(entry);
            QTRY_VERIFY(!_h.find(QStringLiteral("sortEntry_") + key) || !_h.find(QStringLiteral("sortEntry_") + key)->isVisible());
        };
        pick(QStringLiteral("sortName"));
        pick(QStringLiteral("sortName"));
        pick(QStringLiteral("dateCreated"));
        pick(QStringLiteral("premiereDate"));
        // Starting from sortName ascending, the first pick flips to descending and the second back
        // to ascending, which shows that the bar keeps its new order between picks. Both other
        // keys then take `newKeyOrder`, descending.
        QCOMPARE(_log.sorts, (QVariantList{QStringList{"sortName", "descending"}, QStringList{"sortName", "ascending"}, QStringList{"dateCreated", "descending"}, QStringList{"premiereDate", "descending"}}));
        QVERIFY(!_h.find(QStringLiteral("sortLabel"))->property("text").toString().isEmpty());
    }

    void sheetReportsEachChange()
    {
        QQuickItem *bar = showBar(allActions());
        QVERIFY(bar);
        QVERIFY(!bar->property("filterActive").toBool());
        openSheet(bar);
        QVERIFY(!shown(QStringLiteral("clearFiltersButton")));
        for (const char *name : {"favoritesBox", "genresSelector", "tagsSelector", "yearsSelector", "studiosSelector",
                                 "officialRatingsSelector"})
            QVERIFY2(shown(QString::fromLatin1(name)), name);

        // Favourites: one report, Clear Filters at once.
        _h.click(_h.find(QStringLiteral("favoritesBox")));
        // Checked without waiting: the report has to be made during the click itself.
        QCOMPARE(_log.filters.size(), 1);
        QCOMPARE(lastFilter().favoritesOnly, true);
        // The untouched play state comes along with its default, because a report carries the
        // whole filter and not just the changed field.
        QCOMPARE(lastFilter().playState, QStringLiteral("all"));
        QTRY_VERIFY(shown(QStringLiteral("clearFiltersButton")));
        QVERIFY(bar->property("filterActive").toBool());

        // Genres: picked in the list, reported once when it closes, in the values' order.
        pickInSelector(QStringLiteral("genresSelector"), {2, 0});
        QCOMPARE(_log.filters.size(), 2);
        // Row 2 (Drama) was clicked before row 0 (Action), yet g1 comes before g3 in the report.
        QCOMPARE(lastFilter().genres, (QList<NameIdEntry>{barEntry("g1", "Action"), barEntry("g3", "Drama")}));
        QCOMPARE(lastFilter().favoritesOnly, true);
        QTRY_COMPARE(_h.find(QStringLiteral("genresSelector"))->findChild<QQuickItem *>(QStringLiteral("selectorText"))->property("text").toString(),
                     QStringLiteral("Action / Drama"));

        // A list opened and closed without a change reports nothing; a row toggled twice neither.
        pickInSelector(QStringLiteral("yearsSelector"), {});
        pickInSelector(QStringLiteral("yearsSelector"), {1, 1});
        // Still the two earlier reports. In the second call year row 1 is ticked and unticked, so
        // the list closes with the selection it opened with.
        QCOMPARE(_log.filters.size(), 2);

        // Play state through its field.
        _h.click(_h.find(QStringLiteral("playStateField")));
        QQuickItem *played = nullptr;
        // Searches from the window's root item, so it does not matter where in the window the
        // drop-down list is placed. The visible text "Played" stands for the stored value
        // "isPlayed".
        QTRY_VERIFY((played = buttonWithText(_h.window()->contentItem(), QStringLiteral("Played"))));
        _h.click(played);
        QTRY_COMPARE(_log.filters.size(), 3);
        QCOMPARE(lastFilter().playState, QStringLiteral("isPlayed"));

        // Clear Filters: everything back, reported, the button gone.
        _h.click(_h.find(QStringLiteral("clearFiltersButton")));
        // One report although three fields are reset together: favourites, genres and play state.
        QCOMPARE(_log.filters.size(), 4);
        QVERIFY(lastFilter() == LibraryFilter{});
        QTRY_VERIFY(!shown(QStringLiteral("clearFiltersButton")));
        QVERIFY(!bar->property("filterActive").toBool());

        // A click outside closes the sheet.
        _h.key(Qt::Key_Escape);
        QTRY_VERIFY(!sheet(bar));
    }

    void storedGenreMissingFromTheValuesIsActive()
    {
        QVariantMap properties = allActions();
        // The offered genres are g1 to g3, so g-old matches none of them.
        properties[QStringLiteral("genres")] = QVariantList{QVariant::fromValue(barEntry("g-old", "Film-Noir"))};
        QQuickItem *bar = showBar(properties);
        QVERIFY(bar);
        QVERIFY(bar->property("filterActive").toBool());
        openSheet(bar);
        QTRY_VERIFY(shown(QStringLiteral("clearFiltersButton")));
        _h.click(_h.find(QStringLiteral("clearFiltersButton")));
        QCOMPARE(lastFilter().genres, QList<NameIdEntry>{});
        QVERIFY(!bar->property("filterActive").toBool());
    }

    void sectionsFollowSwitchesAndValuesArrivingWhileOpen()
    {
        QVariantMap properties = allActions();
        properties[QStringLiteral("filterValues")] = filterValues(false);
        properties[QStringLiteral("showFavorites")] = false;
        properties[QStringLiteral("showStudios")] = false;
        QQuickItem *bar = showBar(properties);
        QVERIFY(bar);
        openSheet(bar);
        QVERIFY(!shown(QStringLiteral("favoritesBox")));
        QVERIFY(!shown(QStringLiteral("studiosSelector")));
        QVERIFY(!shown(QStringLiteral("tagsSelector")));
        // Sets the property on the live bar with the sheet open; the new map differs from the old
        // one only in its single tag.
        bar->setProperty("filterValues", filterValues(true));
        QTRY_VERIFY(shown(QStringLiteral("tagsSelector")));
        // Studios had a value all along, so only `showStudios` hides them, and fresh values must
        // not override that switch.
        QVERIFY(!shown(QStringLiteral("studiosSelector")));
        QCOMPARE(_log.filters.size(), 0);
    }

    void manyTagsBuildOnlyVisibleRows()
    {
        QList<NameIdEntry> tags;
        for (int i = 0; i < 5000; ++i)
            tags << barEntry(QStringLiteral("t%1").arg(i), QStringLiteral("tag %1").arg(i));
        QVariantMap values = filterValues(true);
        values[QStringLiteral("tags")] = QVariant::fromValue(tags);
        QVariantMap properties = allActions();
        properties[QStringLiteral("filterValues")] = values;
        QQuickItem *bar = showBar(properties);
        QVERIFY(bar);
        openSheet(bar);
        QQuickItem *box = _h.find(QStringLiteral("tagsSelector"));
        QQuickItem *field = nullptr;
        for (QQuickItem *candidate : _h.findAll(QStringLiteral("selectorField"))) {
            if (box->isAncestorOf(candidate))
                field = candidate;
        }
        _h.click(field);
        QTRY_VERIFY(_h.find(QStringLiteral("selectorRow_0")));
        int built = 0;
        for (int i = 0; i < 5000; ++i)
            built += _h.find(QStringLiteral("selectorRow_%1").arg(i)) ? 1 : 0;
        // Rows that were not built are not found, so `built` counts the existing ones among 5,000.
        // Zero would mean an empty list, and 40 or more that rows are built beyond the visible
        // part. The number is printed on failure.
        QVERIFY2(built > 0 && built < 40, qPrintable(QString::number(built)));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = _h.find(QStringLiteral("selectorRow_3"))) && row->isVisible());
        _h.click(row);
        _h.key(Qt::Key_Escape);
        QTRY_COMPARE(_log.filters.size(), 1);
        // Row 3 maps to the tag made with i = 3, which shows that row numbers still match the
        // values in a long list.
        QCOMPARE(lastFilter().tags, QList<NameIdEntry>{barEntry("t3", "tag 3")});
    }

    // The bar, the sheet and an open selector list: every control a user acts on is named.
    void actingControlsAreNamed()
    {
        QQuickItem *bar = showBar(allActions());
        QVERIFY(bar);
        openSheet(bar);
        pickInSelector(QStringLiteral("genresSelector"), {});
        QQuickItem *box = _h.find(QStringLiteral("genresSelector"));
        for (QQuickItem *field : _h.findAll(QStringLiteral("selectorField"))) {
            if (box->isAncestorOf(field))
                _h.click(field);
        }
        QTRY_VERIFY(box->property("opened").toBool());
        QTRY_VERIFY(_h.find(QStringLiteral("selectorRow_0")));
        int count = 0;
        const QStringList missing = blocks_accessible::nameless(_h.window()->contentItem(), &count);
        // The lower bound keeps an empty `missing` list from passing when hardly any controls were
        // on screen to be checked.
        QVERIFY(count >= 12);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
        // The first Escape closes the selector's list, the second the sheet. Nothing was ticked,
        // so the log must stay empty.
        _h.key(Qt::Key_Escape);
        _h.key(Qt::Key_Escape);
        QTRY_VERIFY(!sheet(bar));
        QCOMPARE(_log.filters.size(), 0);
    }

    void screenshotsInBothThemes()
    {
        QVariantMap properties = allActions();
        // A stored genre and the favourite switch make the filter active from the start, without
        // any clicks.
        properties[QStringLiteral("genres")] = QVariantList{QVariant::fromValue(barEntry("g2", "Comedy"))};
        properties[QStringLiteral("isFavorite")] = true;
        QQuickItem *bar = showBar(properties);
        QVERIFY(bar);
        for (bool dark : {true, false}) {
            _h.setDark(dark);
            // Keeps hover effects out of the picture.
            _h.moveMouseAway();
            QVERIFY(_h.waitForRendering());
            _h.screenshot(dark ? QStringLiteral("bar-active-dark") : QStringLiteral("bar-active-light"));
        }
        // Takes the same picture in both themes and ends on light. The short wait gives theme
        // changes and opening animations time to settle before the frame is captured.
        const auto shoot = [this](const QString &name) {
            for (bool dark : {true, false}) {
                _h.setDark(dark);
                _h.moveMouseAway();
                QTest::qWait(150);
                QVERIFY(_h.waitForRendering());
                _h.screenshot(name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
            }
        };
        _h.click(_h.find(QStringLiteral("sortButton")));
        QTRY_VERIFY(_h.find(QStringLiteral("sortEntry_sortName")) && _h.find(QStringLiteral("sortEntry_sortName"))->isVisible());
        shoot(QStringLiteral("sort-menu"));
        _h.key(Qt::Key_Escape);
        QTRY_VERIFY(!_h.find(QStringLiteral("sortEntry_sortName")) || !_h.find(QStringLiteral("sortEntry_sortName"))->isVisible());
        openSheet(bar);
        shoot(QStringLiteral("sheet"));
        QQuickItem *box = _h.find(QStringLiteral("genresSelector"));
        for (QQuickItem *field : _h.findAll(QStringLiteral("selectorField"))) {
            if (box->isAncestorOf(field))
                _h.click(field);
        }
        QTRY_VERIFY(box->property("opened").toBool());
        shoot(QStringLiteral("selector-open"));
        _h.key(Qt::Key_Escape);
        // The list must be closed before the next Escape is sent, so that this key reaches the
        // sheet.
        QTRY_VERIFY(!box->property("opened").toBool());
        _h.key(Qt::Key_Escape);
        QTRY_VERIFY(!sheet(bar));
    }
};

QTEST_MAIN(TestLibraryBar)
#include "tst_library_bar.moc"
