// The ground list screens stand on: a holder's state and effects as QML sees them, the rows of a
// paged list as a view sees them, the list screen's controller, and the paging rules.
#include <QAbstractItemModelTester>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "common/global/storage_util.h"
#include "common/network/error_toast.h"
#include "common/network/server_directory.h"
#include "common/state/holder_guard.h"
#include "common/state/holder_qml.h"
#include "common/state/item_cubit.h"
#include "common/state/item_list_model.h"
#include "common/state/paged_item_list_cubit.h"
#include "common/state/paged_list_controller.h"
#include "common/state/trakt_cubit.h"
#include "models/local/data_protection.h"

// ---- a small holder written the way every holder shows itself to QML

struct CounterState
{
    // A gadget is read by value and has no change signals of its own; QML learns of a change from
    // the holder's state property, which replaces the whole record.
    Q_GADGET
    Q_PROPERTY(int count MEMBER count)
    Q_PROPERTY(QString label READ label)

public:
    int count = 0;
    // Computed from count at each read, so it can't fall out of step and needs no part in the
    // comparison: count 1 reads "1 items".
    QString label() const { return QStringLiteral("%1 items").arg(count); }
    bool operator==(const CounterState &) const = default;
};

// Being a gadget with a text property is what lets a QML handler read effect.text from the
// signal's argument.
class SaidEffect : public Effect
{
    Q_GADGET
    Q_PROPERTY(QString text MEMBER text)

public:
    // QVariant::value needs a default-constructed value to fall back on, and the effect test reads
    // the spied argument that way.
    SaidEffect() = default;
    explicit SaidEffect(QString text)
        : text(std::move(text)) {}
    QString text;
};

// Has no typed signal in CounterHolder, so it shows what the bridge does with a kind nobody
// forwards.
class OtherEffect : public Effect
{
};

// The pattern for a QML-facing holder: the state is one property notified by the inherited
// stateChanged, and each effect kind meant for QML gets a signal of its own, wired in the
// constructor.
class CounterHolder : public Cubit<CounterState>
{
    Q_OBJECT
    Q_PROPERTY(CounterState state READ state NOTIFY stateChanged)

public:
    // Ties the raw effect signal to said: an effect whose kind matches the signal's parameter is
    // passed on, and others are left alone.
    CounterHolder()
        : Cubit<CounterState>(CounterState{}) { forwardEffect(this, &CounterHolder::said); }
    void add() { emitState(CounterState{state().count + 1}); }
    // Emits a state equal to the one held, which must end without a notification.
    void keep() { emitState(state()); }
    void say(const QString &text) { emitEffect<SaidEffect>(text); }
    void other() { emitEffect<OtherEffect>(); }

signals:
    void said(const SaidEffect &effect);
};

// ---- a server's pages, answered by request, optionally held until released

class FakePages : public QObject
{
    Q_OBJECT
public:
    QList<int> starts;   // start index of each request
    QList<int> sizes;    // sizes of the next answers (60 when none is queued)
    // Reported with each page whatever its size; the large default keeps a list from looking
    // complete merely because of a few pages.
    qint64 total = 1000;
    // Starts each id, so changing it between loads tells a new answer's rows from the old ones.
    QString prefix = QStringLiteral("i");
    QString failure;   // non-empty: the next requests throw this text
    // Read when a request starts. Clearing it later does not free a request that already waits;
    // that takes release().
    bool hold = false;

    // Fills only id, name and type, so roles for the other values have something absent to read.
    static Item item(const QString &id)
    {
        Item item;
        item.id = id;
        item.name = QStringLiteral("Name ") + id;
        item.type = QStringLiteral("Movie");
        return item;
    }

signals:
    // One emission lets go every request waiting at that moment.
    void release();
};

// A free coroutine: its parameters live in its frame, not in a lambda the holder may delete.
QCoro::Task<ItemList> servePage(QPointer<FakePages> pages, int start)
{
    // Recorded before the first suspension, so a test can count a request as soon as the list has
    // made it.
    pages->starts << start;
    if (pages->hold)
        co_await qCoro(pages.data(), &FakePages::release);
    // Checked again because the wait may have ended by the source being destroyed, and everything
    // below reads from it.
    if (!pages)
        throw std::runtime_error("gone");
    // Read after the wait, so a test can still decide the outcome of a request that is already
    // held.
    if (!pages->failure.isEmpty())
        throw std::runtime_error(pages->failure.toStdString());
    // Taken only when the answer succeeds: a failed request leaves the queue as it was, and the
    // retry gets the size meant for it.
    const int size = pages->sizes.isEmpty() ? 60 : pages->sizes.takeFirst();
    ItemList page;
    page.totalRecordCount = pages->total;
    // Ids continue from the start index: start 60 and size 60 give i60 to i119, so a row's id also
    // tells the position it was asked for.
    for (int i = 0; i < size; ++i)
        page.items << FakePages::item(pages->prefix + QString::number(start + i));
    co_return page;
}

// The loader holds a guarded pointer and hands a copy to servePage, so neither the list nor a
// running request keeps the source alive. The cache mode plays no part in these tests.
PagedItemListCubit::Loader loaderOf(FakePages *pages)
{
    return [pages = QPointer<FakePages>(pages)](int start, CacheMode) { return servePage(pages, start); };
}

// Makes the end of a task visible to a test that doesn't wait for it. The callers drop the
// returned task, and the coroutine runs on by itself; the shared flag therefore belongs to both
// sides. A task that ends by throwing leaves the flag false.
QCoro::Task<void> markDone(QCoro::Task<void> task, std::shared_ptr<bool> done)
{
    co_await std::move(task);
    *done = true;
}

// Gives 7 or an exception after one turn of the event loop, which leaves the caller time to close
// or delete a holder while the answer is on its way. With fail and atOnce it fails before it ever
// suspends.
QCoro::Task<int> answerOrThrow(bool fail, bool atOnce = false)
{
    // Thrown inside a coroutine, this is kept in the task and comes out where the task is awaited,
    // not at the call.
    if (fail && atOnce)
        throw std::runtime_error("broken at once");
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await qCoro(&timer, &QTimer::timeout);
    if (fail)
        throw std::runtime_error("broken");
    co_return 7;
}

// The temporary directory is a member so that it lasts as long as the tests that store into it.
// Each test builds its own source, list and model, so apart from the program's shared instances
// nothing carries over from one to the next.
class TestScreenKit : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;

    // Builds an object from inline QML and returns null after printing the errors, so callers
    // check it first. Context properties must be set on the engine before the call, since the
    // bindings are evaluated during creation. The URL serves only as the document's name and base.
    // The object stays usable after the local component is gone, but not after the engine.
    std::unique_ptr<QObject> qml(QQmlEngine &engine, const QByteArray &source)
    {
        QQmlComponent component(&engine);
        component.setData(source, QUrl(QStringLiteral("qrc:/test.qml")));
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning() << component.errors();
        return object;
    }

private slots:
    // Runs once before the tests, so storage and keys point into the temporary directory before a
    // holder or the server directory can read them, and the user's own files stay out of it.
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        StorageUtil::setDirectory(_dir.filePath("support"));
        DataProtection::setKeyDirectory(_dir.filePath("keys"));
    }

    // ---- holder state and effects in QML

    void stateIsOneNotifyingPropertyReadFromQml()
    {
        // Locals are destroyed in reverse order: the view goes first, then the engine, then the
        // holder, so no binding outlives the object it reads. The other QML tests keep the same
        // order.
        CounterHolder holder;
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("holder"), &holder);
        auto view = qml(engine, R"(
            import QtQml
            QtObject {
                property int count: holder.state.count
                property string label: holder.state.label
            })");
        QVERIFY(view);
        QCOMPARE(view->property("count").toInt(), 0);

        // Finds the notify signal through the meta-object, as a QML binding does, so a property
        // declared without one fails here and not merely on screen.
        const QMetaProperty state = holder.metaObject()->property(holder.metaObject()->indexOfProperty("state"));
        QVERIFY(state.hasNotifySignal());
        QSignalSpy notified(&holder, state.notifySignal());
        holder.add();
        QCOMPARE(notified.size(), 1);
        QCOMPARE(holder.property("state").value<CounterState>().count, 1);
        // The binding was re-evaluated during add() itself; no turn of the event loop is needed.
        QCOMPARE(view->property("count").toInt(), 1);
        QCOMPARE(view->property("label").toString(), QStringLiteral("1 items"));

        holder.keep();   // an equal state is not news
        QCOMPARE(notified.size(), 1);
    }

    // Listens at three points: the raw effect signal, the typed C++ signal and a QML Connections
    // handler. The two effects sent must give two raw signals but one typed one, and the handler
    // must run once with the text.
    void effectArrivesAsTypedSignal()
    {
        CounterHolder holder;
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("holder"), &holder);
        auto view = qml(engine, R"(
            import QtQml
            QtObject {
                property string heard: ""
                property int times: 0
                property Connections listener: Connections {
                    target: holder
                    function onSaid(effect) { heard = effect.text; times += 1 }
                }
            })");
        QVERIFY(view);
        QSignalSpy typed(&holder, &CounterHolder::said);
        QSignalSpy raw(&holder, &CubitBase::effect);
        holder.say(QStringLiteral("hello"));
        holder.other();   // another kind: no typed signal
        QCOMPARE(raw.size(), 2);
        QCOMPARE(typed.size(), 1);
        QCOMPARE(typed.first().first().value<SaidEffect>().text, QStringLiteral("hello"));
        QCOMPARE(view->property("heard").toString(), QStringLiteral("hello"));
        QCOMPARE(view->property("times").toInt(), 1);

        holder.close();   // a closed holder says nothing more
        holder.say(QStringLiteral("late"));
        QCOMPARE(typed.size(), 1);
    }

    // The Trakt holder through the same bridge; its former property names stay.
    void traktHolderThroughTheBridge()
    {
        TraktCubit trakt(std::nullopt);
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("trakt"), &trakt);
        auto view = qml(engine, R"(
            import QtQml
            QtObject {
                property bool authorized: trakt.state.authorized
                property bool authorizing: trakt.state.authorizing
                property bool oldAuthorizing: trakt.authorizing
                property string user: trakt.state.userName
                property string title: ""
                property Connections listener: Connections {
                    target: trakt
                    function onAuthExpired(effect) { title = effect.title + "/" + effect.confirm }
                }
            })");
        QVERIFY(view);
        QCOMPARE(view->property("authorized").toBool(), false);
        QCOMPARE(view->property("user").toString(), QString());

        // The second argument sets the authorizing flag. It must reach QML both through the state
        // record and through the older property directly on the holder, each with its own
        // notification.
        QCoro::waitFor(trakt.update(std::nullopt, true));
        QCOMPARE(view->property("authorizing").toBool(), true);
        QCOMPARE(view->property("oldAuthorizing").toBool(), true);

        // Emitted on the raw signal directly, so what is tested is the forwarding and not the
        // conditions under which a login expires. The handler joins title and confirm, hence
        // "Expired/OK"; the middle text is not read.
        emit trakt.effect(std::make_shared<const TraktAuthExpiredEffect>(
            QStringLiteral("Expired"), QStringLiteral("Log in again"), QStringLiteral("OK")));
        QCOMPARE(view->property("title").toString(), QStringLiteral("Expired/OK"));
    }

    // ---- guarded await

    void guardedAwait_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::addColumn<int>("holderFate");   // 0 lives, 1 closed meanwhile, 2 deleted meanwhile
        QTest::addColumn<bool>("alive");
        QTest::addColumn<int>("reports");
        // alive tells whether the caller may still touch its holder after the await; reports
        // counts the calls of the reporter.
        QTest::newRow("value") << false << 0 << true << 0;
        QTest::newRow("failure reported") << true << 0 << true << 1;
        QTest::newRow("closed: value dropped") << false << 1 << false << 0;
        QTest::newRow("closed: failure not reported") << true << 1 << false << 0;
        QTest::newRow("deleted: failure not reported") << true << 2 << false << 0;
    }

    // The result carries the task's own value or error whatever became of the holder; only alive
    // and the report depend on the holder. So in the "value dropped" row the value is still
    // present, and it is ok() being false that tells the caller to leave it.
    void guardedAwait()
    {
        QFETCH(bool, fail);
        QFETCH(int, holderFate);
        QFETCH(bool, alive);
        QFETCH(int, reports);
        // Made with new because one row deletes it in the middle; the last lines free it in the
        // rows that did not.
        auto *holder = new CounterHolder;
        int reported = 0;
        HolderGuard guard(holder, [&reported](std::exception_ptr) { ++reported; });
        // The task is now waiting for its timer, and no event loop runs before waitFor, so the
        // close or delete below surely comes before the answer.
        auto answer = guard(answerOrThrow(fail));
        if (holderFate == 1)
            holder->close();
        else if (holderFate == 2)
            delete holder;
        const Guarded<int> result = QCoro::waitFor(std::move(answer));
        QCOMPARE(result.alive, alive);
        QCOMPARE(bool(result.error), fail);
        QCOMPARE(result.value.has_value(), !fail);
        QCOMPARE(result.ok(), alive && !fail);
        QCOMPARE(reported, reports);
        if (holderFate != 2)
            delete holder;
    }

    void guardReportsToTheToastByDefault()
    {
        CounterHolder holder;
        QSignalSpy toasts(&ToastUtil::instance(), &ToastUtil::toastRequested);
        // Without a reporter of its own the guard sends a failure's text to the toast.
        HolderGuard guard(&holder);
        auto answer = guard(answerOrThrow(true));
        QVERIFY(QCoro::waitFor(std::move(answer)).error);
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().first().toString(), QStringLiteral("broken"));

        // A task that throws before it ever suspends comes back too.
        auto atOnce = guard(answerOrThrow(true, true));
        // The task had already failed when the guard got it; the error must come back inside the
        // result, as a later one does, and not be thrown at the caller.
        const Guarded<int> result = QCoro::waitFor(std::move(atOnce));
        QVERIFY(result.error && result.alive);
        // The spy counts on from the first failure, so two means exactly one toast for each.
        QCOMPARE(toasts.size(), 2);
    }

    // ---- paging

    // A short page keeps paging; only an empty page or the total reached says the list looks
    // complete, and even then reaching the end asks again.
    void paging_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QList<bool>>("noMore");   // after the refresh, then after each loadMore
        QTest::newRow("short first page, more to come") << QList<int>{59, 60} << qint64(1000) << QList<bool>{false, false};
        QTest::newRow("short pages in a row") << QList<int>{30, 12, 5} << qint64(1000)
                                              << QList<bool>{false, false, false};
        QTest::newRow("empty page ends, asked again") << QList<int>{60, 0, 0} << qint64(1000)
                                                      << QList<bool>{false, true, true};
        // The 60 rows held equal the total at once, so a full first page already looks complete;
        // the second request then finds nothing and changes nothing.
        QTest::newRow("total reached") << QList<int>{60, 0} << qint64(60) << QList<bool>{true, true};
        QTest::newRow("empty library") << QList<int>{0, 0} << qint64(0) << QList<bool>{true, true};
        // The empty answer sets the flag, but the third request starts at 60 again and brings 60
        // rows: 120 of 1000 are held and the flag falls back to false.
        QTest::newRow("a later page grows the list") << QList<int>{60, 0, 60} << qint64(1000)
                                                     << QList<bool>{false, true, false};
    }

    // Plays the queued sizes as one refresh and then one loadMore for each remaining size,
    // comparing after every answer.
    void paging()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(qint64, total);
        QFETCH(QList<bool>, noMore);
        FakePages pages;
        pages.sizes = sizes;
        pages.total = total;
        PagedItemListCubit list(loaderOf(&pages), 1);
        QCoro::waitFor(list.refresh());
        QCOMPARE(list.state().kind(), ItemRefreshState::Kind::refreshSuccess);
        QCOMPARE(list.state().noMore(), noMore.at(0));
        // Counts the rows the list ought to hold, which is also the start index the next request
        // must carry.
        int held = sizes.at(0);
        // For sizes 30, 12 and 5 the requests start at 0, 30 and 42 and the list ends with 47
        // rows. Counting in steps of a full page would start at 60 and skip items.
        for (int i = 1; i < sizes.size(); ++i) {
            QCoro::waitFor(list.loadMore());
            QCOMPARE(pages.starts.last(), held);   // asked from the count held, every time
            held += sizes.at(i);
            // An empty page is a success as well; only noMore tells it from a page with rows.
            QCOMPARE(list.state().kind(), ItemRefreshState::Kind::loadSuccess);
            QCOMPARE(list.state().items().size(), held);
            QCOMPARE(list.state().noMore(), noMore.at(i));
        }
        // One request for each call, also for those made while noMore was true.
        QCOMPARE(pages.starts.size(), sizes.size());
    }

    // loadMore while a request runs starts none of its own and ends with that request, the state
    // holding its outcome.
    void loadMoreDuringALoadWaitsForIt_data()
    {
        QTest::addColumn<bool>("runningIsRefresh");
        QTest::addColumn<bool>("fail");
        QTest::newRow("during a page load") << false << false;
        QTest::newRow("during a failing page load") << false << true;
        QTest::newRow("during a reload") << true << false;
    }

    // Starts a load that is held, calls loadMore beside it, then releases the answer. Both calls
    // must end together, with the state showing how the one request went.
    void loadMoreDuringALoadWaitsForIt()
    {
        QFETCH(bool, runningIsRefresh);
        QFETCH(bool, fail);
        FakePages pages;
        PagedItemListCubit list(loaderOf(&pages), 1);
        // Replaces the list's reporter, since the failure in one row is expected.
        list.setErrorReporter([](std::exception_ptr) {});
        QCoro::waitFor(list.refresh());
        // Set after the first refresh, so the list has 60 rows and only the next request is held.
        pages.hold = true;
        auto first = std::make_shared<bool>(false);
        auto second = std::make_shared<bool>(false);
        markDone(runningIsRefresh ? list.refresh() : list.loadMore(), first);
        QVERIFY(list.isLoading());
        markDone(list.loadMore(), second);
        // Gives a call that wrongly finished early the chance to set its flag before the checks.
        QCoreApplication::processEvents();
        QVERIFY(!*first);
        QVERIFY(!*second);                  // waits, does not return without an outcome
        // The first refresh and the held request; a third would come from the waiting loadMore.
        QCOMPARE(pages.starts.size(), 2);   // no request of its own

        // The request is already on its way, but the source looks at failure only once released.
        if (fail)
            pages.failure = QStringLiteral("down");
        emit pages.release();
        QTRY_VERIFY(*first && *second);
        QVERIFY(!list.isLoading());
        if (fail)
            QCOMPARE(list.state().kind(), ItemRefreshState::Kind::loadFailure);
        else
            QCOMPARE(list.state().kind(),
                     runningIsRefresh ? ItemRefreshState::Kind::refreshSuccess : ItemRefreshState::Kind::loadSuccess);
        // A reload puts 60 rows in place of 60 and a failed page leaves the 60 there; only a
        // loaded page adds, giving 120.
        QCOMPARE(list.state().items().size(), runningIsRefresh || fail ? 60 : 120);

        // The next loadMore asks again.
        pages.hold = false;
        pages.failure.clear();
        QCoro::waitFor(list.loadMore());
        // Having waited must not leave the list believing that a load still runs.
        QCOMPARE(pages.starts.size(), 3);
    }

    // The waiting callers end even when the list is deleted meanwhile.
    void waitersEndWhenTheListIsDeleted()
    {
        FakePages pages;
        auto *list = new PagedItemListCubit(loaderOf(&pages), 1);
        QCoro::waitFor(list->refresh());
        pages.hold = true;
        auto first = std::make_shared<bool>(false);
        auto second = std::make_shared<bool>(false);
        // Makes the held request; the next call finds it running and waits for it.
        markDone(list->loadMore(), first);
        markDone(list->loadMore(), second);
        // Deletes the list while one coroutine awaits its page and another awaits the first. Both
        // must resume later without touching the list, or their callers would hang or crash.
        delete list;
        emit pages.release();
        QTRY_VERIFY(*first && *second);
    }

    // ---- the model

    void loadMoreInsertsRowsAndKeepsTheRowsShown()
    {
        FakePages pages;
        pages.total = 150;
        PagedItemListCubit list(loaderOf(&pages), 1);
        ItemListModel model;
        // The tester follows the model's signals and fails the test when they contradict the rows,
        // such as a wrong range or count. It is attached before the source is set, so it sees the
        // first fill too.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSource(&list);
        QCoro::waitFor(list.refresh());
        QCOMPARE(model.rowCount(), 60);
        QCOMPARE(model.data(model.index(5), ItemListModel::IdRole).toString(), QStringLiteral("i5"));

        // A persistent index moves along with its row through inserts but turns invalid on a
        // reset, so it stands for a row a view is showing.
        const QPersistentModelIndex fifth = model.index(5);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy count(&model, &ItemListModel::countChanged);
        QCoro::waitFor(list.loadMore());
        QCOMPARE(model.rowCount(), 120);
        QCOMPARE(resets.size(), 0);
        // The 60 earlier rows must not be announced as changed either, or a view would redraw them
        // for nothing.
        QCOMPARE(changed.size(), 0);
        QCOMPARE(inserted.size(), 1);
        // The signal's arguments are parent, first and last: 60 new rows after the 60 held are
        // rows 60 to 119.
        QCOMPARE(inserted.first().at(1).toInt(), 60);
        QCOMPARE(inserted.first().at(2).toInt(), 119);
        QCOMPARE(count.size(), 1);
        QVERIFY(fifth.isValid());
        QCOMPARE(fifth.row(), 5);
        QCOMPARE(fifth.data(ItemListModel::IdRole).toString(), QStringLiteral("i5"));
        QCOMPARE(model.data(model.index(60), ItemListModel::NameRole).toString(), QStringLiteral("Name i60"));
    }

    void itemChangesTouchTheirRowsOnly_data()
    {
        QTest::addColumn<int>("kind");   // 0 played, 1 favourite
        QTest::addColumn<qint64>("server");
        QTest::addColumn<int>("row");   // -1: no row changes
        QTest::newRow("played") << 0 << qint64(1) << 7;
        QTest::newRow("favourite") << 1 << qint64(1) << 42;
        QTest::newRow("played on another server") << 0 << qint64(2) << -1;
        QTest::newRow("favourite on another server") << 1 << qint64(2) << -1;
    }

    // Sends one change through the application-wide signal and checks that exactly its row is
    // announced. The change must match both the item id and the server, as two servers may use the
    // same id.
    void itemChangesTouchTheirRowsOnly()
    {
        QFETCH(int, kind);
        QFETCH(qint64, server);
        QFETCH(int, row);
        FakePages pages;
        CubitBase itemChanges;   // stands for the application's ItemCubit
        // The controller takes over the list, which is why the list is made with new and never
        // deleted here. The 1 is the list's server id, which the rows of the table match or miss.
        PagedListController controller(new PagedItemListCubit(loaderOf(&pages), 1), nullptr, &itemChanges);
        ItemListModel *model = controller.model();
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCoro::waitFor(controller.list()->refresh());

        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        UserData data;
        data.played = kind == 0;
        data.isFavorite = kind == 1;
        // For the rows that expect no change the id is still one the list holds, i7, so only the
        // server can be the reason that nothing happens.
        const QString id = QStringLiteral("i%1").arg(row < 0 ? 7 : row);
        if (kind == 0)
            emit itemChanges.effect(std::make_shared<const UpdateItemPlayedEffect>(server, id, data));
        else
            emit itemChanges.effect(std::make_shared<const UpdateItemFavoriteEffect>(server, id, data));
        QCOMPARE(resets.size(), 0);
        if (row < 0) {
            QCOMPARE(changed.size(), 0);
            return;
        }
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), row);
        // First and last changed row are the same, so a view refreshes a single delegate.
        QCOMPARE(changed.first().at(1).toModelIndex().row(), row);
        const int role = kind == 0 ? ItemListModel::PlayedRole : ItemListModel::IsFavoriteRole;
        QCOMPARE(model->data(model->index(row), role).toBool(), true);
        // The neighbour keeps its value; rows 7 and 42 both have one among the 60 loaded.
        QCOMPARE(model->data(model->index(row + 1), role).toBool(), false);
    }

    void removedResumeItemIsARemovedRow_data()
    {
        QTest::addColumn<bool>("isResumeList");
        QTest::newRow("continue watching") << true;
        QTest::newRow("another list keeps it") << false;
    }

    // An item dropped from continue watching must leave that list as one removed row, without a
    // reset that would lose the view's position. Other lists may hold the same item for other
    // reasons and keep it.
    void removedResumeItemIsARemovedRow()
    {
        QFETCH(bool, isResumeList);
        FakePages pages;
        pages.sizes = {12};
        CubitBase itemChanges;
        // The last argument of the list marks it as the resume list; nothing else differs between
        // the two rows.
        PagedListController controller(new PagedItemListCubit(loaderOf(&pages), 1, isResumeList), nullptr,
                                       &itemChanges);
        ItemListModel *model = controller.model();
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCoro::waitFor(controller.list()->refresh());
        // Follows i11, which stands behind the removed item and so must move up by one.
        const QPersistentModelIndex last = model->index(11);

        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        emit itemChanges.effect(std::make_shared<const DeleteResumeItemEffect>(1, FakePages::item("i4")));
        QCOMPARE(resets.size(), 0);
        if (!isResumeList) {
            QCOMPARE(removed.size(), 0);
            QCOMPARE(model->rowCount(), 12);
            return;
        }
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.first().at(1).toInt(), 4);
        QCOMPARE(removed.first().at(2).toInt(), 4);
        QCOMPARE(model->rowCount(), 11);
        // Ids i0 to i11 filled rows 0 to 11; with row 4 gone i11 stands at row 10.
        QCOMPARE(last.row(), 10);
        QCOMPARE(last.data(ItemListModel::IdRole).toString(), QStringLiteral("i11"));
    }

    // A reload's answer replaces the rows with one reset, even when it shares items with the list.
    void reloadResets()
    {
        FakePages pages;
        PagedItemListCubit list(loaderOf(&pages), 1);
        ItemListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSource(&list);
        QCoro::waitFor(list.refresh());
        QCoro::waitFor(list.loadMore());
        QCOMPARE(model.rowCount(), 120);

        // The spies start once 120 rows are loaded, so the counts belong to the reloads alone.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // The new answer gets other ids, as after a change of sorting, so row 0 shows whether the
        // old rows are really gone.
        pages.prefix = QStringLiteral("sorted-");
        QCoro::waitFor(list.refresh());
        // 120 rows become 60 within a single reset, not by removals followed by inserts.
        QCOMPARE(resets.size(), 1);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(model.rowCount(), 60);
        QCOMPARE(model.data(model.index(0), ItemListModel::IdRole).toString(), QStringLiteral("sorted-0"));

        // A failed reload keeps the rows untouched.
        pages.failure = QStringLiteral("down");
        list.setErrorReporter([](std::exception_ptr) {});
        QCoro::waitFor(list.refresh());
        // Still the one reset of the successful reload: the failed one added none.
        QCOMPARE(resets.size(), 1);
        QCOMPARE(model.rowCount(), 60);
    }

    void rolesAndComputedRoles()
    {
        ItemListModel model;
        const int caption = model.addRole("caption", [](const Item &item) { return QVariant(item.name.toUpper()); });
        // Added roles are numbered from FirstCustomRole upwards, behind the built-in ones.
        QCOMPARE(caption, int(ItemListModel::FirstCustomRole));
        // Adding a name again keeps its number and replaces its function. That is why caption
        // reads "m1" below, the id, and not the upper-case name.
        QCOMPARE(model.addRole("caption", [](const Item &item) { return QVariant(item.id); }), caption);
        int suffixCalls = 0;
        QString suffix = QStringLiteral("!");
        // Reads suffix by reference, a value outside the items, so the model has no way of
        // noticing when it changes.
        const int badge = model.addRole("badge", [&](const Item &item) { ++suffixCalls; return QVariant(item.id + suffix); });
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        Item item = FakePages::item(QStringLiteral("m1"));
        item.productionYear = 1999;
        UserData data;
        data.playedPercentage = 40.0;
        item.userData = data;
        // Sets rows directly, without a list as source; the first has a year and a progress, the
        // second has neither.
        model.setItems({item, FakePages::item(QStringLiteral("m2"))});

        const QHash<int, QByteArray> names = model.roleNames();
        QCOMPARE(names.value(ItemListModel::IdRole), QByteArray("id"));
        QCOMPARE(names.value(ItemListModel::ItemRole), QByteArray("item"));
        QCOMPARE(names.value(caption), QByteArray("caption"));
        QCOMPARE(names.value(badge), QByteArray("badge"));
        const QModelIndex first = model.index(0);
        QCOMPARE(first.data(caption).toString(), QStringLiteral("m1"));
        QCOMPARE(first.data(badge).toString(), QStringLiteral("m1!"));
        QCOMPARE(first.data(ItemListModel::ProductionYearRole).toLongLong(), 1999);
        QCOMPARE(first.data(ItemListModel::PlayedPercentageRole).toDouble(), 40.0);
        QCOMPARE(first.data(ItemListModel::ItemRole).value<Item>(), item);
        QCOMPARE(model.itemAt(0).value<Item>(), item);
        // Two rows end at index 1, so index 2 gives an invalid value.
        QVERIFY(!model.itemAt(2).isValid());
        // Absent values read as nothing, not as 0 or "".
        QVERIFY(!model.index(1).data(ItemListModel::ProductionYearRole).isValid());
        QVERIFY(!model.index(1).data(ItemListModel::PlayedPercentageRole).isValid());

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        suffix = QStringLiteral("?");
        // Whoever changes something a computed role depends on has to say so: this announces the
        // role for the rows shown, and the views then read it again.
        model.updateRoles({badge});
        QCOMPARE(changed.size(), 1);
        // Names only the badge, so delegates leave their other bindings alone.
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{badge});
        QCOMPARE(model.index(1).data(badge).toString(), QStringLiteral("m2?"));

        // A role of a server that has left the list gives nothing instead of throwing through the view.
        const int picture = model.addRole("picture", [](const Item &) -> QVariant {
            return ServerDirectory::serverById(424242).serverUrl();
        });
        QVERIFY(!first.data(picture).isValid());
    }

    // ---- the controller

    void controllerFollowsTheList()
    {
        FakePages pages;
        pages.total = 130;
        // The three pages add up to the total of 130, so the last one completes the list.
        pages.sizes = {60, 60, 10};
        CubitBase itemChanges;
        PagedListController controller(new PagedItemListCubit(loaderOf(&pages), 1), nullptr, &itemChanges);
        int reports = 0;
        // Must be set on the list itself, where the failures are caught; the controller only shows
        // their text.
        controller.list()->setErrorReporter([&reports](std::exception_ptr) { ++reports; });
        QSignalSpy status(&controller, &PagedListController::statusChanged);
        QSignalSpy total(&controller, &PagedListController::totalChanged);
        // Before its first request the controller already counts as reloading, so a screen shows
        // progress and not an empty list, and without hasMore a view has no reason to ask for a
        // page.
        QCOMPARE(controller.kind(), PagedListController::Kind::refreshing);
        QCOMPARE(controller.hasMore(), false);

        pages.hold = true;
        // Runs up to the held request before returning, so the busy state can be checked on the
        // next line.
        controller.refresh();
        QVERIFY(controller.isBusy());
        emit pages.release();
        QTRY_COMPARE(controller.kind(), PagedListController::Kind::refreshSuccess);
        QCOMPARE(controller.total(), 130);
        QCOMPARE(total.size(), 1);
        QVERIFY(controller.hasMore());
        QVERIFY(controller.errorText().isEmpty());

        controller.loadMore();
        // Set within the call, before any answer, which lets a view show the footer at once.
        QCOMPARE(controller.kind(), PagedListController::Kind::loading);
        emit pages.release();
        QTRY_COMPARE(controller.kind(), PagedListController::Kind::loadSuccess);
        QVERIFY(controller.hasMore());

        // A failure shows its text with the secrets masked, and is reported once.
        pages.failure = QStringLiteral("failed https://media.example/Items?api_key=SECRET42");
        controller.loadMore();
        emit pages.release();
        QTRY_COMPARE(controller.kind(), PagedListController::Kind::loadFailure);
        QCOMPARE(reports, 1);
        QVERIFY(controller.errorText().startsWith(QStringLiteral("failed https://media.example/Items?api_key=")));
        QVERIFY(!controller.errorText().contains(QStringLiteral("SECRET42")));
        // The failed page costs no rows, and the size 10 is still queued for the retry.
        QCOMPARE(controller.model()->rowCount(), 120);

        pages.failure.clear();
        controller.loadMore();
        emit pages.release();
        QTRY_COMPARE(controller.kind(), PagedListController::Kind::loadSuccess);
        // A later success takes the old error text away.
        QVERIFY(controller.errorText().isEmpty());
        QCOMPARE(controller.model()->rowCount(), 130);
        QVERIFY(!controller.hasMore());   // the total is reached
        // Seven changes are certain after the first refresh starts: its success, then start and
        // end of three page loads. The start itself may add one more, as the kind was refreshing
        // from the beginning.
        QVERIFY(status.size() >= 7);
    }

    // Which view replaces the grid: the error view only without rows after a failed reload, the
    // empty view only without rows after a successful one.
    void controllerPicksTheBody_data()
    {
        QTest::addColumn<int>("firstPage");   // -1: the first reload fails
        QTest::addColumn<bool>("secondFails");
        QTest::addColumn<bool>("showError");
        QTest::addColumn<bool>("showEmpty");
        QTest::newRow("failed, nothing shown") << -1 << true << true << false;
        QTest::newRow("failed, then empty") << -1 << false << false << true;
        QTest::newRow("empty") << 0 << false << false << true;
        // The rows stay usable after the failure, so neither view may cover them.
        QTest::newRow("rows, then a failed reload keeps them") << 12 << true << false << false;
    }

    // Runs two reloads and compares after each, so the first outcome must not linger once the
    // second is known.
    void controllerPicksTheBody()
    {
        QFETCH(int, firstPage);
        QFETCH(bool, secondFails);
        QFETCH(bool, showError);
        QFETCH(bool, showEmpty);
        FakePages pages;
        pages.total = 12;
        CubitBase itemChanges;
        PagedListController controller(new PagedItemListCubit(loaderOf(&pages), 1), nullptr, &itemChanges);
        controller.list()->setErrorReporter([](std::exception_ptr) {});
        // Nothing has been loaded, but nothing has failed or come back empty either, so neither
        // view may show yet.
        QVERIFY(!controller.showError() && !controller.showEmpty());   // the first reload runs

        if (firstPage < 0)
            pages.failure = QStringLiteral("down");
        else
            pages.sizes = {firstPage};
        QCoro::waitFor(controller.list()->refresh());
        QCOMPARE(controller.showError(), firstPage < 0);
        QCOMPARE(controller.showEmpty(), firstPage == 0);

        pages.failure = secondFails ? QStringLiteral("down") : QString();
        // Used only if the second reload succeeds. With 12 rows and a failure it stays queued, the
        // rows remain, and both flags are false.
        pages.sizes = {0};
        QCoro::waitFor(controller.list()->refresh());
        QCOMPARE(controller.showError(), showError);
        QCOMPARE(controller.showEmpty(), showEmpty);
    }

    // Ends the controller while its list waits for an answer, as when a user leaves a screen that
    // is still loading.
    void controllerClosesItsListAtItsEnd()
    {
        FakePages pages;
        pages.hold = true;
        CubitBase itemChanges;
        // Held by pointer so that the test chooses the moment it is destroyed.
        auto controller = std::make_unique<PagedListController>(new PagedItemListCubit(loaderOf(&pages), 1), nullptr,
                                                                &itemChanges);
        QPointer<PagedItemListCubit> list = controller->list();
        auto done = std::make_shared<bool>(false);
        markDone(list->refresh(), done);
        controller.reset();
        // The list goes together with its controller, at once and not at a later turn of the event
        // loop.
        QVERIFY(!list);
        emit pages.release();
        // The answer arrives for a list that no longer exists; the refresh must still run to its
        // end so that whoever awaits it goes on.
        QTRY_VERIFY(*done);
    }

    // The six list states as the one load status QML reads, with the flag that tells a reload of
    // the whole list from a further page.
    void statusOfTheSixListStates_data()
    {
        using K = ItemRefreshState::Kind;
        QTest::addColumn<K>("kind");
        QTest::addColumn<LoadStatus::Status>("status");
        QTest::addColumn<bool>("refreshing");
        QTest::newRow("reloading") << K::refreshing << LoadStatus::Loading << true;
        QTest::newRow("loading a page") << K::loading << LoadStatus::Loading << false;
        // The flag stays true after the reload has ended: it names the kind of load the status
        // speaks of, not whether one is running.
        QTest::newRow("reloaded") << K::refreshSuccess << LoadStatus::Success << true;
        QTest::newRow("page loaded") << K::loadSuccess << LoadStatus::Success << false;
        QTest::newRow("reload failed") << K::refreshFailure << LoadStatus::Failure << true;
        QTest::newRow("page failed") << K::loadFailure << LoadStatus::Failure << false;
    }
    // Both functions depend on the kind alone and are static, so no controller or list is needed.
    void statusOfTheSixListStates()
    {
        QFETCH(ItemRefreshState::Kind, kind);
        QFETCH(LoadStatus::Status, status);
        QFETCH(bool, refreshing);
        QCOMPARE(PagedListController::statusOf(kind), status);
        QCOMPARE(PagedListController::isRefresh(kind), refreshing);
    }
};

QTEST_MAIN(TestScreenKit)
#include "tst_screen_kit.moc"
