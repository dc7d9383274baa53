// SearchCubit without the network: every request goes to a scripted searcher whose answers the test
// sends when it wants, in any order, so late answers of older searches are made late on purpose.
//   - one request per server, all started together, with the term rule and the toggled types;
//   - a new keyword, a new type set or the cleared text drops every older answer (further pages too);
//   - the same search again re-runs only the given servers, whose entries move to the end;
//   - a failed first page marks only its entry; a failed further page only its load-more status;
//   - user data changes touch only `success` entries of that server;
//   - a removed server's entry goes and its late answer changes nothing; so does a closed cubit's.
#include "pages/search/search_cubit.h"

#include <QCoro/QCoroSignal>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

// The answer of one request, sent when the test calls answer() or fail(); the waiting coroutines
// have resumed when these return (QCoro resumes a signal's awaiter through the event queue).
class Reply : public QObject
{
    Q_OBJECT

public:
    QList<Item> items;
    bool failed = false;
    void answer(QList<Item> page)
    {
        items = std::move(page);
        emit done();
        settle();
    }
    void fail()
    {
        failed = true;
        emit done();
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

signals:
    void done();
};

namespace {

struct Call
{
    qint64 serverId;
    QString term;
    QList<ItemType> types;
    int startIndex;
    std::shared_ptr<Reply> reply;
};

QCoro::Task<ItemList> waitForReply(std::shared_ptr<Reply> reply)
{
    co_await qCoro(reply.get(), &Reply::done);
    if (reply->failed)
        throw std::runtime_error("the server is down");
    co_return ItemList{reply->items, qint64(reply->items.size())};
}

EmbyServer server(qint64 id)
{
    EmbyServer::Fields fields;
    fields.id = id;
    fields.serverName = QStringLiteral("server %1").arg(id);
    return EmbyServer(fields);
}

QList<Item> items(const QString &prefix, int count, int from = 0)
{
    QList<Item> list;
    for (int i = from; i < from + count; ++i) {
        Item item;
        item.id = QStringLiteral("%1-%2").arg(prefix).arg(i);
        item.name = item.id;
        list << item;
    }
    return list;
}

const QList<bool> kMoviesSeries{true, true, false, false, false, false, false};
const QList<bool> kPeople{false, false, false, false, false, false, true};

}   // namespace

class TestSearchCubit : public QObject
{
    Q_OBJECT

    QList<Call> _calls;
    std::unique_ptr<SearchCubit> _cubit;

    SearchCubit::Searcher searcher()
    {
        return [this](EmbyServer s, QList<ItemType> types, bool, QString term, QList<SortBy>, int start) {
            auto reply = std::make_shared<Reply>();
            _calls << Call{s.id().value_or(-1), term, types, start, reply};
            return waitForReply(reply);
        };
    }
    const SearchResult &entry(qint64 serverId) const
    {
        const SearchResult *found = _cubit->state().resultOf(serverId);
        Q_ASSERT(found);
        return *found;
    }
    QList<qint64> order() const
    {
        QList<qint64> ids;
        for (const SearchResult &result : _cubit->state().results)
            ids << result.server.id().value_or(-1);
        return ids;
    }

private slots:
    void init()
    {
        _calls.clear();
        _cubit = std::make_unique<SearchCubit>(searcher());
    }
    void cleanup() { _cubit.reset(); }

    void oneRequestPerServer_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("sent");
        QTest::newRow("word as typed") << "dune"
                                       << "dune";
        QTest::newRow("one character gets a dot") << "x"
                                                  << "x.";
        QTest::newRow("two characters unchanged") << "xy"
                                                  << "xy";
        QTest::newRow("a single space, untrimmed") << " "
                                                   << " .";
        QTest::newRow("spaces around kept") << " ab "
                                            << " ab ";
    }
    void oneRequestPerServer()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, sent);
        _cubit->search({server(1), server(2), server(3)}, kMoviesSeries, true, keyword);
        QCOMPARE(_calls.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(_calls[i].serverId, qint64(i + 1));
            QCOMPARE(_calls[i].term, sent);
            QCOMPARE(_calls[i].startIndex, 0);
            QCOMPARE(_calls[i].types, (QList<ItemType>{ItemType::movie, ItemType::series}));
        }
        QCOMPARE(order(), (QList<qint64>{1, 2, 3}));
        QCOMPARE(_cubit->state().keyword, keyword);
        for (const SearchResult &result : _cubit->state().results) {
            QCOMPARE(result.status, SearchStatus::loading);
            QCOMPARE(result.loadMoreStatus, SearchLoadMoreStatus::idle);
        }
        // Answers come in any order, each filling only its own entry.
        _calls[2].reply->answer(items(QStringLiteral("c"), 2));
        QCOMPARE(entry(3).status, SearchStatus::success);
        QCOMPARE(entry(1).status, SearchStatus::loading);
        _calls[0].reply->fail();
        QCOMPARE(entry(1).status, SearchStatus::failure);
        QCOMPARE(entry(2).status, SearchStatus::loading);
        QCOMPARE(entry(3).data.size(), 2);
    }

    void typesFollowTheToggles_data()
    {
        QTest::addColumn<QList<bool>>("filter");
        QTest::addColumn<QList<ItemType>>("types");
        QTest::newRow("start") << kMoviesSeries << QList<ItemType>{ItemType::movie, ItemType::series};
        QTest::newRow("people alone") << kPeople << QList<ItemType>{ItemType::person};
        QTest::newRow("all seven in toggle order")
            << QList<bool>{true, true, true, true, true, true, true}
            << QList<ItemType>{ItemType::movie, ItemType::series, ItemType::episode, ItemType::video,
                               ItemType::tvChannel, ItemType::boxSet, ItemType::person};
    }
    void typesFollowTheToggles()
    {
        QFETCH(QList<bool>, filter);
        QFETCH(QList<ItemType>, types);
        QCOMPARE(SearchCubit::parseIncludeItemTypes(filter), types);
    }

    // Whatever made the search new, nothing of the older one reaches the state.
    void newSearchDropsOlderAnswers_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QList<bool>>("filter");
        QTest::newRow("other keyword") << "abc" << kMoviesSeries;
        QTest::newRow("other types") << "ab" << kPeople;
        QTest::newRow("cleared") << "" << kMoviesSeries;
    }
    void newSearchDropsOlderAnswers()
    {
        QFETCH(QString, keyword);
        QFETCH(QList<bool>, filter);
        _cubit->search({server(1), server(2)}, kMoviesSeries, true, QStringLiteral("ab"));
        _calls[0].reply->answer(items(QStringLiteral("old"), 50));
        _cubit->loadMore(server(1), kMoviesSeries, true, QStringLiteral("ab"), 50);
        QCOMPARE(_calls.size(), 3);
        QCOMPARE(_calls[2].startIndex, 50);
        QCOMPARE(entry(1).loadMoreStatus, SearchLoadMoreStatus::loading);

        _cubit->search({server(1), server(2)}, filter, true, keyword);
        const SearchState fresh = _cubit->state();
        QCOMPARE(fresh.keyword, keyword);
        if (keyword.isEmpty()) {
            QVERIFY(fresh.results.isEmpty());
            QVERIFY(fresh.filter.isEmpty());
            QCOMPARE(_calls.size(), 3);   // clearing asks nothing
        } else {
            QCOMPARE(_calls.size(), 5);
            QCOMPARE(entry(1).status, SearchStatus::loading);
            QVERIFY(entry(1).data.isEmpty());
        }
        // The older first page and the older further page come late: nothing changes.
        _calls[1].reply->answer(items(QStringLiteral("old2"), 3));
        _calls[2].reply->answer(items(QStringLiteral("old"), 5, 50));
        QCOMPARE(_cubit->state(), fresh);
    }

    // The same keyword and types again: only the given servers start over, at the end.
    void sameSearchReRunsOnlyGivenServers()
    {
        _cubit->search({server(1), server(2), server(3)}, kMoviesSeries, true, QStringLiteral("ab"));
        _calls[0].reply->answer(items(QStringLiteral("a"), 1));
        _calls[1].reply->fail();
        _calls[2].reply->answer(items(QStringLiteral("c"), 1));
        _cubit->search({server(2)}, kMoviesSeries, true, QStringLiteral("ab"));
        QCOMPARE(_calls.size(), 4);
        QCOMPARE(_calls[3].serverId, qint64(2));
        QCOMPARE(order(), (QList<qint64>{1, 3, 2}));
        QCOMPARE(entry(2).status, SearchStatus::loading);
        QCOMPARE(entry(1).status, SearchStatus::success);
        QCOMPARE(entry(3).status, SearchStatus::success);
        _calls[3].reply->answer(items(QStringLiteral("b"), 4));
        QCOMPARE(entry(2).status, SearchStatus::success);
        QCOMPARE(entry(2).data.size(), 4);

        // Every server again (the "All" tab): every entry starts over in server-list order, and an
        // older request of the same search still running may still fill its entry.
        _cubit->search({server(1), server(2)}, kMoviesSeries, true, QStringLiteral("ab"));
        _cubit->search({server(3), server(1), server(2)}, kMoviesSeries, true, QStringLiteral("ab"));
        QCOMPARE(order(), (QList<qint64>{3, 1, 2}));
        QCOMPARE(_calls.size(), 9);
        _calls[4].reply->answer(items(QStringLiteral("a"), 2));
        QCOMPARE(entry(1).status, SearchStatus::success);
        QCOMPARE(entry(1).data.size(), 2);
    }

    void furtherPages()
    {
        _cubit->search({server(1), server(2)}, kMoviesSeries, true, QStringLiteral("many"));
        _calls[0].reply->answer(items(QStringLiteral("m"), 50));
        _calls[1].reply->answer(items(QStringLiteral("n"), 3));
        QCOMPARE(entry(1).lastPageSize, 50);
        _cubit->loadMore(server(1), kMoviesSeries, true, QStringLiteral("many"), 50);
        QCOMPARE(_calls.last().term, QStringLiteral("many"));
        QCOMPARE(_calls.last().startIndex, 50);
        _calls.last().reply->answer(items(QStringLiteral("m"), 2, 50));
        QCOMPARE(entry(1).data.size(), 52);
        QCOMPARE(entry(1).data.last().id, QStringLiteral("m-51"));
        QCOMPARE(entry(1).loadMoreStatus, SearchLoadMoreStatus::success);
        QCOMPARE(entry(1).lastPageSize, 2);

        // A failed further page changes only the load-more status.
        _cubit->loadMore(server(1), kMoviesSeries, true, QStringLiteral("many"), 52);
        _calls.last().reply->fail();
        QCOMPARE(entry(1).status, SearchStatus::success);
        QCOMPARE(entry(1).loadMoreStatus, SearchLoadMoreStatus::failure);
        QCOMPARE(entry(1).data.size(), 52);
        // The end of the results: a page that brings nothing adds nothing.
        _cubit->loadMore(server(1), kMoviesSeries, true, QStringLiteral("many"), 52);
        _calls.last().reply->answer({});
        QCOMPARE(entry(1).data.size(), 52);
        QCOMPARE(entry(1).loadMoreStatus, SearchLoadMoreStatus::success);
        // The other server was not touched.
        QCOMPARE(entry(2).data.size(), 3);
        QCOMPARE(entry(2).loadMoreStatus, SearchLoadMoreStatus::idle);
    }

    void userDataOnlyInSuccessEntries()
    {
        _cubit->search({server(1), server(2), server(3)}, kMoviesSeries, true, QStringLiteral("ab"));
        _calls[0].reply->answer(items(QStringLiteral("x"), 2));   // server 1: success
        _calls[2].reply->answer(items(QStringLiteral("x"), 2));   // server 3: success, other server
        UserData favourite;
        favourite.isFavorite = true;
        _cubit->updateItemIfNeed(1, QStringLiteral("x-1"), favourite);
        _cubit->updateItemIfNeed(2, QStringLiteral("x-1"), favourite);   // still loading: untouched
        QVERIFY(entry(1).data[1].userData && entry(1).data[1].userData->isFavorite);
        QVERIFY(!entry(1).data[0].userData);
        QVERIFY(!entry(3).data[1].userData);
        QCOMPARE(entry(2).status, SearchStatus::loading);
        QVERIFY(entry(2).data.isEmpty());
    }

    // A server deleted meanwhile: its entry goes and its late answers change nothing.
    void removedServerAnswersNothing()
    {
        _cubit->search({server(1), server(2)}, kMoviesSeries, true, QStringLiteral("ab"));
        _cubit->removeServer(2);
        QCOMPARE(order(), (QList<qint64>{1}));
        const SearchState before = _cubit->state();
        _calls[1].reply->answer(items(QStringLiteral("b"), 3));
        QCOMPARE(_cubit->state(), before);
        _calls[0].reply->answer(items(QStringLiteral("a"), 3));
        QCOMPARE(entry(1).status, SearchStatus::success);
    }

    void closedCubitChangesNothing()
    {
        _cubit->search({server(1)}, kMoviesSeries, true, QStringLiteral("ab"));
        _cubit->close();
        QSignalSpy changes(_cubit.get(), &CubitBase::stateChanged);
        _calls[0].reply->answer(items(QStringLiteral("a"), 3));
        _cubit->search({server(1)}, kMoviesSeries, true, QStringLiteral("abc"));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(_calls.size(), 1);
        QCOMPARE(entry(1).status, SearchStatus::loading);
    }
};

QTEST_GUILESS_MAIN(TestSearchCubit)
#include "tst_search_cubit.moc"
