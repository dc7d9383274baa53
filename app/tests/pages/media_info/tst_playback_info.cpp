// The playback-information page's logic against the loopback fake server: the loader's states and
// requests, the source and stream choice, the remembered choices (also across a restart), the
// request each player gets from the page's choices (the player program is the launcher's fake
// player) and the search for other copies on the saved servers.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

#include "server_test_support.h"
#include "common/global/app_config_cubit.h"
#include "common/network/error_toast.h"
#include "common/router/app_router.h"
#include "fakehttpserver.h"
#include "generated/l10n.h"
#include "pages/media_info/media_source_selector_state.h"
#include "pages/media_info/other_source_dialog.h"
#include "pages/media_info/playback_info_page_holder.h"
#include "pages/media_info/playback_info_cubit.h"
#include "pages/media_info/playback_info_screen.h"
#include "pages/media_info/remember_tracks_helper.h"
#include "pages/player/qt_player_launcher.h"

using namespace server_test;

namespace {

// A stream of a kind with a language.
QString stream(const QString &type, const QString &language, int index, bool isDefault = false)
{
    // The two strings go in with a single arg call and the numbers after it, so each later call
    // fills the lowest marker still open. stream("Audio", "jpn", 2) gives the title "jpn 2" and
    // Index 2. IsDefault is put in without quotes and so parses as a JSON boolean.
    return QStringLiteral(R"({"Type":"%1","Language":"%2","DisplayTitle":"%2 %3","Index":%3,"IsDefault":%4})")
        .arg(type, language)
        .arg(index)
        .arg(isDefault ? "true" : "false");
}

// A version with audio eng, jpn and subtitles chi, eng, jpn (server indexes not positions).
QString source(const QString &id, const QString &name, qint64 bitrate = 8000000)
{
    // The indexes jump from 2 to 5 so that an index and a position can't be mistaken for each
    // other: the jpn subtitle is at position 2 of the subtitles but has server index 7. Tests that
    // expect position 2 rely on this gap.
    const QStringList streams{QStringLiteral(R"({"Type":"Video","DisplayTitle":"1080p HEVC","Index":0})"),
                              stream("Audio", "eng", 1, true), stream("Audio", "jpn", 2),
                              stream("Subtitle", "chi", 5), stream("Subtitle", "eng", 6), stream("Subtitle", "jpn", 7)};
    // The stream list goes in last, after the other markers are filled, so its text is not
    // searched for markers of an earlier argument.
    return QStringLiteral(R"({"Id":"%1","Name":"%2","Bitrate":%3,"MediaStreams":[%4]})")
        .arg(id, name)
        .arg(bitrate)
        .arg(streams.join(QLatin1Char(',')));
}

// Builds the film both as the page's argument and as the server's answer. The three provider ids
// decide the search text "imdb.tt1,tvdb.2,tmdb.3" that otherSources expects, and PartCount 1 is
// why listsAsked expects no request for additional parts.
QString movieJson(const QString &id, const QString &imdb = QStringLiteral("tt1"), int sources = 1)
{
    QStringList list;
    // Source names and ids count from 1 and the bit rate grows with the number: two sources of
    // "m1" are m1-src1 with 8000000 and m1-src2 with 16000000. The sort order and the highest bit
    // rate tag in otherSources depend on the last one being the highest.
    for (int i = 1; i <= sources; ++i)
        list << source(id + QStringLiteral("-src%1").arg(i), QStringLiteral("Film.%1.1080p").arg(i), 8000000 * i);
    return QStringLiteral(R"({"Id":"%1","Name":"Film %1","Type":"Movie","ServerId":"srv","PartCount":1,)"
                          R"("ProviderIds":{"Imdb":"%2","Tvdb":"2","Tmdb":"3"},)"
                          R"("UserData":{"PlaybackPositionTicks":1234560,"IsFavorite":false,"Played":false},)"
                          R"("MediaSources":[%3]})")
        .arg(id, imdb, list.join(QLatin1Char(',')));
}

// Season 1, number 3 gives the id "e1-3", the season id "sea1" and the source "e1-3-src" named
// "Show.E03.1080p". The names differ between episodes only in the number, which is what the
// matching by name has to see past.
QString episodeJson(int season, int number)
{
    // The item route reads season and number back out of this id with one digit for each, so both
    // must stay below 10.
    const QString id = QStringLiteral("e%1-%2").arg(season).arg(number);
    // The resume position of 50000000 ticks is 5 seconds. The play tests expect it as 5000000
    // microseconds.
    return QStringLiteral(R"({"Id":"%1","Name":"Episode %3","Type":"Episode","ServerId":"srv","SeriesId":"ser1",)"
                          R"("SeasonId":"sea%2","ParentIndexNumber":%2,"IndexNumber":%3,)"
                          R"("UserData":{"PlaybackPositionTicks":50000000,"IsFavorite":false,"Played":false},)"
                          R"("MediaSources":[%4]})")
        .arg(id)
        .arg(season)
        .arg(number)
        .arg(source(id + QStringLiteral("-src"), QStringLiteral("Show.E%1.1080p").arg(number, 2, 10, QLatin1Char('0'))));
}

// The total equals the number of items given, so the answer reads as a complete list with no
// further page. An empty list gives "Items":[] with a total of 0.
QByteArray listBody(const QStringList &items)
{
    return QStringLiteral(R"({"Items":[%1],"TotalRecordCount":%2})")
        .arg(items.join(QLatin1Char(',')))
        .arg(items.size())
        .toUtf8();
}

// Items come from JSON text instead of being filled in by hand, so one builder can serve both the
// argument given to a page and the answer the server sends for it.
Item itemOf(const QString &json)
{
    return Item::fromJson(json::parse(json.toUtf8()));
}

QString kindOf(const PlaybackInfoState &state)
{
    // The names stand in the order of the state variant's alternatives, because index() picks one
    // by position. An alternative that is added or moved needs the same change here.
    static const char *names[] = {"idle", "loading", "success", "failure"};
    return QString::fromLatin1(names[state.index()]);
}

QByteArray readFile(const QString &path)
{
    // A file that can't be opened gives an empty array, the same as an empty file.
    // playWithPlayerProgram takes that as the sign that the player did not start.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}   // namespace

// One fake server and one application configuration serve the whole run, while init gives each
// test function and data row a new path prefix, a new saved server and cleared records. Tests then
// steer the answers through the fields below or by registering a path again, and check the outcome
// mostly by counting the requests that arrived.
class TestPlaybackInfo : public QObject
{
    Q_OBJECT

    Environment _env;
    // Plays all the servers of a test at once; they differ only in the first part of their path.
    FakeHttpServer _server;
    QTemporaryDir _scratch;
    // The saved record as addServer returned it, so its id is set and can be passed to routes and
    // holders.
    EmbyServer _emby;
    QString _root;
    // Goes up by one for each init and is not reset. Besides the path prefix it names the files of
    // the player run, which keeps those apart too.
    int _serial = 0;
    // Texts of all toasts since the last init. itemFailure counts them across two failures, so a
    // test that looks at one step has to allow for the earlier ones.
    QStringList _toasts;
    QHash<QString, int> _delays;   // item id -> answer delay
    // Both switches are read by the route handlers when a request comes in, so a test can turn a
    // failure on or off between two loads without registering the route again.
    bool _failPlaybackInfo = false;
    bool _failItems = false;

    // Requests to a path under the page server's root.
    int count(const QString &path) const { return int(_server.requestsTo(_root + path).size()); }
    // The page's first load as its holder runs it: the cache pass, then the network pass.
    static void load(PlaybackInfoScreenModel &page)
    {
        // waitFor runs an event loop until the task has ended, so after both lines the page has
        // its network answer. The order matters: the cache pass is meant to show something before
        // the network result replaces it.
        QCoro::waitFor(page.loadFromCache());
        QCoro::waitFor(page.loadFromNetwork());
    }
    // The page's holder opened on the router's current page, once its first network pass has asked
    // for the item.
    bool openHolder(PlaybackInfoPageHolder &holder, AppRouter &router, const Item &item)
    {
        // The page has to be on the router already, since the holder is tied to the router's
        // current page here.
        if (!holder.open(*_emby.id(), item, std::nullopt, std::nullopt, &router, router.currentPage()))
            return false;
        const QString path = QStringLiteral("/emby/Users/u-carol/Items/") + item.id;
        // Success alone could come from the cache pass, so the request count is checked as well.
        // It must be exactly 1, which works only if nothing has asked for this item under the
        // test's prefix before. If the state is not reached within 10 seconds the result is false.
        return QTest::qWaitFor([&] { return holder.status() == LoadStatus::Success && count(path) == 1; }, 10000);
    }
    int listCount(const QString &key) const
    {
        // Collections, the episodes of a season and the search for copies share one path and are
        // told apart by their query: ListItemIds, ParentId and AnyProviderIdEquals. Counting by
        // path alone would mix them up.
        int n = 0;
        for (const FakeRequest &request : _server.requestsTo(_root + QStringLiteral("/emby/Users/u-carol/Items")))
            if (request.hasQueryItem(key))
                ++n;
        return n;
    }

    // Serves a small library under `root`: the film "m1", a series "ser1" with season 1 (episodes
    // 1 to 5) and season 2 (episodes 1 and 2).
    void serveLibrary(const QString &root)
    {
        // The pattern ends after one path segment, so it takes single items such as
        // ".../Items/e1-3" and leaves the list path without an id to its own route below.
        _server.onRegex("GET", QRegularExpression(QStringLiteral("^%1/emby/Users/u-carol/Items/([^/]+)$").arg(root)),
                        [this](const FakeRequest &request) {
                            const QString id = request.path.section(QLatin1Char('/'), -1);
                            // Checked before anything else, so a failing answer goes out at once,
                            // even for an id that has a delay in _delays.
                            if (_failItems)
                                return FakeResponse::of(500, "item broken");
                            // An id that fits none of the cases below stays a 404.
                            FakeResponse answer = FakeResponse::of(404);
                            const QRegularExpressionMatch episode = QRegularExpression(QStringLiteral("^e(\\d)-(\\d)$")).match(id);
                            // The body is made from the two digits of the id and not looked up in
                            // the library: "e1-3" gives episode 3 of season 1, and a number beyond
                            // the listed episodes would be answered as well.
                            if (episode.hasMatch())
                                answer = FakeResponse::json(episodeJson(episode.captured(1).toInt(), episode.captured(2).toInt()).toUtf8());
                            else if (id == QLatin1String("ser1"))
                                answer = FakeResponse::json(R"({"Id":"ser1","Name":"Show","Type":"Series",)"
                                                            R"("ProviderIds":{"Imdb":"tt7","Tvdb":"8"}})");
                            else if (id.startsWith(QLatin1Char('m')))   // the film has two versions
                                answer = FakeResponse::json(movieJson(id, QStringLiteral("tt1"), 2).toUtf8());
                            // Set last so that it covers the answers for episodes, the series,
                            // films and unknown ids alike. An id without an entry gets 0.
                            answer.delayMs = _delays.value(id, 0);
                            return answer;
                        });
        _server.on("GET", root + "/emby/Shows/ser1/Episodes", [](const FakeRequest &request) {
            const QString seasonId = request.queryItem(QStringLiteral("SeasonId"));
            // Only "sea2" selects the second season. A request without SeasonId, or with another
            // value, gets the five episodes of season 1.
            const int season = seasonId == QLatin1String("sea2") ? 2 : 1;
            QStringList items;
            for (int i = 1; i <= (season == 1 ? 5 : 2); ++i)
                items << episodeJson(season, i);
            return FakeResponse::json(listBody(items));
        });
        _server.on("GET", root + "/emby/Shows/ser1/Seasons", FakeResponse::json(listBody({R"({"Id":"sea1","Name":"Season 1","Type":"Season","IndexNumber":1})", R"({"Id":"sea2","Name":"Season 2","Type":"Season","IndexNumber":2})"})));
        // The answer is the same for any item, so tests can judge from the request count and from
        // whether the list is set, not from its content.
        _server.onRegex("GET", QRegularExpression(QStringLiteral("^%1/emby/Items/[^/]+/Similar$").arg(root)),
                        FakeResponse::json(listBody({movieJson(QStringLiteral("m9"))})));
        _server.on("GET", root + "/emby/Users/u-carol/Items", [](const FakeRequest &request) {
            // With ParentId this is the question for a season's episodes, answered with its first
            // one only, and changeSeason lands on that. Other requests are taken as the one for
            // collections. The tests of other sources register this path again with handlers of
            // their own.
            if (request.hasQueryItem(QStringLiteral("ParentId"))) {
                const int season = request.queryItem(QStringLiteral("ParentId")) == QLatin1String("sea2") ? 2 : 1;
                return FakeResponse::json(listBody({episodeJson(season, 1)}));
            }
            return FakeResponse::json(listBody({R"({"Id":"bs1","Name":"Collection","Type":"BoxSet"})"}));
        });
        _server.onRegex("POST", QRegularExpression(QStringLiteral("^%1/emby/Items/([^/]+)/PlaybackInfo$").arg(root)),
                        [this](const FakeRequest &request) {
                            if (_failPlaybackInfo)
                                return FakeResponse::of(500, "no info");
                            // The id is the second segment from the end:
                            // ".../Items/e1-3/PlaybackInfo" gives "e1-3". It comes back in the
                            // session id as "ps-e1-3", which lets a test tell whose playback
                            // information a player was given.
                            const QString id = request.path.section(QLatin1Char('/'), -2, -2);
                            return FakeResponse::json(QStringLiteral(R"({"MediaSources":[%1],"PlaySessionId":"ps-%2"})")
                                                          .arg(source(id + QStringLiteral("-src"), QStringLiteral("main")), id)
                                                          .toUtf8());
                        });
    }

    QStringList watch(PlaybackInfoCubit &cubit, QStringList &kinds)
    {
        // Notes the kind at each change, repeated kinds included, so a test can count how often
        // success was announced. The state the cubit had before this call is not in the list.
        connect(&cubit, &CubitBase::stateChanged, this, [&cubit, &kinds] { kinds << kindOf(cubit.state()); });
        return kinds;
    }

private slots:
    // The order matters: the configuration is kept in a folder of the environment, so that must be
    // set up first, and the remembered tracks are loaded once the configuration stands.
    void initTestCase()
    {
        S::load(Locale::english());
        QVERIFY(_env.setUp());
        QVERIFY(_scratch.isValid());
        QVERIFY(_server.listen());
        const QString support = QDir(_env.path()).filePath(QStringLiteral("support"));
        QVERIFY(QCoro::waitFor(AppConfigCubit::init(support)));
        // The maintenance runs in the background. Waiting for it here keeps it from working on the
        // stored files while the tests use them.
        AppConfigCubit::startupMaintenance().waitForFinished();
        ZelvoPlayer::setProgramPath(QStringLiteral(FAKE_PLAYER));
        // This instance is shared by the page models of all tests and keeps its entries between
        // them, so tests that save into it need a key or an expectation that allows for earlier
        // entries.
        QCoro::waitFor(RememberTracksHelper::instance().load());
        connect(&ToastUtil::instance(), &ToastUtil::toastRequested, this,
                [this](const QString &text, ToastSeverity) { _toasts << text; });
    }

    void init()
    {
        // Servers left from the previous test would be searched for copies too and upset the
        // counts in otherSources.
        removeAllServers();
        _server.clearRoutes();
        _server.clearRequests();
        _toasts.clear();
        _delays.clear();
        _failPlaybackInfo = false;
        _failItems = false;
        // Takes back the writer that playWithPlayerProgram installs, which throws on each write.
        RememberTracksHelper::instance().setWriter({});
        // A server address of its own for each test, so nothing is left in the response cache.
        _root = QStringLiteral("/s%1").arg(++_serial);
        EmbyServer record = server(_server.baseUrl().toString() + _root);
        EmbyServer::Fields fields = record.fields();
        // Gives the server a second address, so the address row has two entries: the server's own
        // and this one. playWithPlayerProgram chooses it and looks for it in the data given to the
        // player.
        ServerRouting alternative;
        alternative.id = QStringLiteral("r-2");
        alternative.url = QStringLiteral("http://127.0.0.1:9/alt");
        alternative.name = QStringLiteral("Other way");
        fields.serverRoutingList = {alternative};
        // The fields are completed before saving, so the stored record and the one held here both
        // know the second address.
        _emby = addServer(EmbyServer(fields));
        // Has to come after clearRoutes and after the new prefix is set, because the routes are
        // registered under that prefix.
        serveLibrary(_root);
    }

    // ---- loader

    void cacheMissThenHit()
    {
        const Item movie = itemOf(movieJson(QStringLiteral("m1")));
        {
            PlaybackInfoCubit cubit(_emby);
            QStringList kinds;
            watch(cubit, kinds);
            QCoro::waitFor(cubit.getData(movie));
            QVERIFY2(kinds.size() >= 2, qPrintable(kinds.join(' ')));
            // With nothing cached the cache pass has nothing to show, so the page goes through
            // loading first. Only the first two kinds are fixed; further successes may follow as
            // the other lists come in.
            QCOMPARE(kinds.mid(0, 2), (QStringList{"loading", "success"}));
            QVERIFY(!kinds.contains("failure"));
            QCOMPARE(cubit.getSuccessItem()->id, QStringLiteral("m1"));
        }
        // Now in the response cache: shown from the cache pass, then again from the network.
        const int itemRequests = count(QStringLiteral("/emby/Users/u-carol/Items/m1"));
        // A new cubit has no state of its own, so whatever it shows before the network answers can
        // come only from the response cache.
        PlaybackInfoCubit cubit(_emby);
        QStringList kinds;
        watch(cubit, kinds);
        QCoro::waitFor(cubit.getData(movie));
        QVERIFY(!kinds.isEmpty());
        QCOMPARE(kinds.first(), QStringLiteral("success"));
        QVERIFY(!kinds.contains("loading"));
        // At least two, one for each pass. The number is left open upwards because the lists may
        // cause further changes.
        QVERIFY(kinds.count("success") >= 2);
        // The cached answer only bridges the wait. The item is still asked for once more, so a
        // change on the server is not missed.
        QCOMPARE(count(QStringLiteral("/emby/Users/u-carol/Items/m1")), itemRequests + 1);
    }

    // Which lists each kind of item asks for, and the playback information once per item.
    void listsAsked_data()
    {
        QTest::addColumn<bool>("film");
        QTest::newRow("film: similar and collections") << true;
        QTest::newRow("episode: episodes and seasons only") << false;
    }

    void listsAsked()
    {
        QFETCH(bool, film);
        const Item item = film ? itemOf(movieJson(QStringLiteral("m1"))) : itemOf(episodeJson(1, 3));
        PlaybackInfoCubit cubit(_emby);
        QCoro::waitFor(cubit.getData(item));
        // An episode gets neither similar items nor collections, and a film gets neither episodes
        // nor seasons. Both directions are checked in this block, so a request of the wrong kind
        // fails the row as well as a missing one.
        QCOMPARE(count(QStringLiteral("/emby/Items/%1/Similar").arg(item.id)), film ? 1 : 0);
        QCOMPARE(listCount(QStringLiteral("ListItemIds")), film ? 1 : 0);
        QCOMPARE(count(QStringLiteral("/emby/Shows/ser1/Episodes")), film ? 0 : 1);
        QCOMPARE(count(QStringLiteral("/emby/Shows/ser1/Seasons")), film ? 0 : 1);
        QCOMPARE(count(QStringLiteral("/emby/Videos/%1/AdditionalParts").arg(item.id)), 0);   // PartCount 1
        const QString info = QStringLiteral("/emby/Items/%1/PlaybackInfo").arg(item.id);
        // getData does not wait for the playback information, so it can still be on its way when
        // the task above has ended.
        QTRY_VERIFY(cubit.getPlaybackInfoFromCache(item.id).has_value());
        QCOMPARE(cubit.getPlaybackInfoFromCache(item.id)->playSessionId, QStringLiteral("ps-%1").arg(item.id));
        // The pointer looks into the cubit's current state and must not be used after the next
        // change. That is why the checks through it are done before the reload.
        const auto *shown = std::get_if<PlaybackInfoSuccessState>(&cubit.state());
        QVERIFY(shown);
        QCOMPARE(shown->similar.has_value(), film);
        QCOMPARE(shown->episodes.has_value(), !film);
        if (!film)
            QCOMPARE(shown->episodes->size(), 5);

        // A reload keeps the first playback information: never asked again.
        QCoro::waitFor(cubit.refreshData(item, false, false, false));
        QCOMPARE(count(info), 1);
        // The reload was called with its three flags off, and so the similar films keep their
        // first answer too.
        QCOMPARE(count(QStringLiteral("/emby/Items/%1/Similar").arg(item.id)), film ? 1 : 0);
    }

    void playbackInfoFailureNotKept()
    {
        const Item movie = itemOf(movieJson(QStringLiteral("m1")));
        PlaybackInfoCubit cubit(_emby);
        // Must be set before getData, which sends the request for the playback information by
        // itself.
        _failPlaybackInfo = true;
        QCoro::waitFor(cubit.getData(movie));
        const QString info = QStringLiteral("/emby/Items/m1/PlaybackInfo");
        QTRY_COMPARE(count(info), 1);
        // The empty cache entry is what allows the next load to try again.
        QVERIFY(!cubit.getPlaybackInfoFromCache(QStringLiteral("m1")));
        _failPlaybackInfo = false;
        QCoro::waitFor(cubit.refreshData(movie));
        QTRY_VERIFY(cubit.getPlaybackInfoFromCache(QStringLiteral("m1")).has_value());
        // Two requests show that the failure was not taken as an answer. Had it been stored, the
        // reload would have left the count at 1, as it does after a success in listsAsked.
        QCOMPARE(count(info), 2);
        // Neither the failure nor the retry bothers the user: missing playback information raises
        // no toast.
        QCOMPARE(_toasts.size(), 0);
    }

    // A failed network load: the failure state and a toast while nothing is shown; later the shown
    // item stays and only the loading mark goes.
    void itemFailure()
    {
        PlaybackInfoCubit cubit(_emby);
        QStringList kinds;
        watch(cubit, kinds);
        _failItems = true;
        QCoro::waitFor(cubit.getData(itemOf(episodeJson(1, 1))));
        // The full list is compared, so a success state from the lists that did arrive, while the
        // item itself failed, would be noticed.
        QCOMPARE(kinds, (QStringList{"loading", "failure"}));
        QCOMPARE(_toasts.size(), 1);

        _failItems = false;
        // The cubit still knows which item it was asked for, although none is shown, so a retry
        // needs nothing from outside.
        QCoro::waitFor(cubit.refreshData(cubit.currentItem()));
        QCOMPARE(cubit.getSuccessItem()->id, QStringLiteral("e1-1"));
        _failItems = true;
        kinds.clear();
        // The call used for a change of episode while another one is shown. In this case the
        // failure must not clear the page.
        QCoro::waitFor(cubit.getData(itemOf(episodeJson(1, 2)), true, false, false));
        // The list was emptied before the call, so this is the last change of the failed attempt:
        // the page goes back to the plain success state with episode 1.
        QCOMPARE(kinds.last(), QStringLiteral("success"));
        QCOMPARE(cubit.getSuccessItem()->id, QStringLiteral("e1-1"));
        QVERIFY(!cubit.getLoadingEpisode());
        // The second failure is reported as well, even though the page keeps its content. The
        // count includes the toast from the first part.
        QCOMPARE(_toasts.size(), 2);
    }

    void quickEpisodeChanges()
    {
        PlaybackInfoCubit cubit(_emby);
        QCoro::waitFor(cubit.getData(itemOf(episodeJson(1, 1))));
        QList<std::optional<Item>> loadingMarks;
        QStringList shownIds;
        connect(&cubit, &CubitBase::stateChanged, this, [&] {
            // Only success states are noted. Together the two lists tell what was on screen at
            // each change and what was marked as coming next.
            if (const auto *shown = std::get_if<PlaybackInfoSuccessState>(&cubit.state())) {
                loadingMarks << shown->loadingEpisode;
                shownIds << shown->itemInfo.id;
            }
        });
        _delays.insert(QStringLiteral("e1-2"), 400);   // the first change answers last
        // QCoro tasks start running when they are called, so both loads are under way before
        // either is waited for. The answer for episode 2 is held back by 400 ms and arrives after
        // the one for episode 3.
        QCoro::Task<void> first = cubit.getData(itemOf(episodeJson(1, 2)), true, false, false);
        QCoro::Task<void> second = cubit.getData(itemOf(episodeJson(1, 3)), true, false, false);
        QCoro::waitFor(std::move(second));
        // Waiting for the older task too brings its late answer in before the checks. Without it
        // the test could end before the answer had a chance to do harm.
        QCoro::waitFor(std::move(first));
        QTRY_COMPARE(count(QStringLiteral("/emby/Users/u-carol/Items/e1-2")), 1);
        QCOMPARE(cubit.getSuccessItem()->id, QStringLiteral("e1-3"));
        // Checks the whole record, since episode 2 shown for a moment and then replaced would
        // still pass the check of the final item.
        QVERIFY(!shownIds.contains(QStringLiteral("e1-2")));
        // While the page still showed episode 1, the new episode was marked as loading.
        bool marked = false;
        for (const std::optional<Item> &mark : loadingMarks)
            marked = marked || (mark && mark->id == QLatin1String("e1-3"));
        QVERIFY(marked);
        // The episode list was asked only by the first load (changes keep it).
        QCOMPARE(count(QStringLiteral("/emby/Shows/ser1/Episodes")), 1);
    }

    void changeSeason()
    {
        PlaybackInfoCubit cubit(_emby);
        QCoro::waitFor(cubit.getData(itemOf(episodeJson(1, 4))));
        QCoro::waitFor(cubit.changeSeason(itemOf(R"({"Id":"sea2","Name":"Season 2","Type":"Season"})")));
        // Episode 4 was shown before. The new season starts at its first episode and does not look
        // for the same number.
        QCOMPARE(cubit.getSuccessItem()->id, QStringLiteral("e2-1"));
        QCOMPARE(cubit.getSuccessEpisodes().size(), 2);
        QCOMPARE(count(QStringLiteral("/emby/Shows/ser1/Seasons")), 1);   // not asked again
    }

    void updateItemIfNeed()
    {
        PlaybackInfoCubit cubit(_emby);
        QCoro::waitFor(cubit.getData(itemOf(episodeJson(1, 2))));
        UserData data;
        data.isFavorite = true;
        // Item ids are only unique within one server, so the same id with a different server id
        // must leave the page alone.
        cubit.updateItemIfNeed(*_emby.id() + 1000, QStringLiteral("e1-2"), data);   // another server
        QVERIFY(!cubit.getSuccessItem()->userData->isFavorite);
        cubit.updateItemIfNeed(*_emby.id(), QStringLiteral("e1-2"), data);
        QVERIFY(cubit.getSuccessItem()->userData->isFavorite);
        // The list counts from 0, so position 1 is episode 2. The change has to reach both the
        // shown item and its copy in the episode list, or the two would disagree.
        QVERIFY(cubit.getSuccessEpisodes().at(1).userData->isFavorite);
        QVERIFY(!cubit.getSuccessEpisodes().at(0).userData->isFavorite);
    }

    // ---- selector

    void selector_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("carried version name") << "carried";
        QTest::newRow("remembered version gone: preferred version") << "rememberedGone";
        QTest::newRow("secondary equal to subtitle: off") << "secondaryOff";
        QTest::newRow("an Off chosen by the user stays Off when drawn again") << "offStays";
        QTest::newRow("the route's version once") << "initialOnce";
    }

    void selector()
    {
        // The row's name chooses the branch. The last branch has no test of its name, so it runs
        // for "initialOnce" and would also run for a misspelled one.
        QFETCH(QString, name);
        MediaSourceSelectorState::Settings settings;
        // The server id is a parameter because remembered choices are found by server and item. A
        // row with an id of its own can't pick up what another test has saved.
        const auto item = [](const QString &serverId, const QString &id, const QStringList &sources) {
            return itemOf(QStringLiteral(R"({"Id":"%1","Name":"x","Type":"Movie","ServerId":"%2","MediaSources":[%3]})")
                              .arg(id, serverId, sources.join(QLatin1Char(','))));
        };
        if (name == QLatin1String("carried")) {
            MediaSourceSelectorState selector;
            selector.update(item("a", "ep1", {source("s1", "Film.E01.720p"), source("s2", "Film.E01.1080p")}), _emby,
                            settings);
            // The versions count from 0 and have no Off entry, so this is "s2". The stream menus
            // do have Off at 0, which shifts their streams by one.
            selector.chooseSource(1);
            selector.chooseSubtitle(3);   // jpn
            selector.carryOver();
            QCOMPARE(selector.nextSourceName, std::optional<QString>("Film.E01.1080p"));
            // Menu entry 3 became position 2, because the carried index leaves out the Off entry.
            // A position is carried and not the server's stream index.
            QCOMPARE(selector.nextSubtitleIndex, std::optional<qint64>(2));
            QVERIFY(!selector.subtitleStream);
            // The new item has other source ids and its names differ in the episode number and in
            // upper and lower case. "Film.E01.1080p" still finds "film.e02.1080P", so neither may
            // count in the comparison.
            selector.update(item("a", "ep2", {source("t1", "film.e02.720P"), source("t2", "film.e02.1080P")}), _emby,
                            settings);
            QCOMPARE(selector.mediaSource->id, QStringLiteral("t2"));
            QCOMPARE(selector.subtitleStream->language, std::optional<QString>("jpn"));
        } else if (name == QLatin1String("rememberedGone")) {
            RememberTrack track;
            track.serverId = QStringLiteral("remember-gone");
            track.itemId = QStringLiteral("f1");
            // Neither this id nor the name below exists among the item's sources, so nothing of
            // the remembered version can be matched.
            track.sourceId = QStringLiteral("old");
            track.sourceName = QStringLiteral("Gone");
            track.subtitleIndex = 2;
            track.subtitleLang = QStringLiteral("jpn");
            QCoro::waitFor(RememberTracksHelper::instance().saveRememberTrack(track));
            settings.preferredVersion = QStringLiteral("2160p");
            MediaSourceSelectorState selector;
            selector.update(item("remember-gone", "f1", {source("a", "x.1080p"), source("b", "x.2160p")}), _emby,
                            settings);
            // "2160p" is looked for in the version names and found in "x.2160p", the second
            // source. Without the preferred version there would be no reason to pass over the
            // first one.
            QCOMPARE(selector.mediaSource->id, QStringLiteral("b"));
            // Streams by the preference rules: the default audio, the first subtitle.
            QCOMPARE(selector.audioStream->language, std::optional<QString>("eng"));
            // The remembered entry asked for jpn at position 2. That it doesn't show here proves
            // that the remembered streams go together with the version they belonged to.
            QCOMPARE(selector.subtitleStream->language, std::optional<QString>("chi"));
        } else if (name == QLatin1String("secondaryOff")) {
            // Both settings ask for the same language and the item has a single eng subtitle, so
            // the two rows would end up on one stream if the second did not give way.
            settings.subtitleLanguage = StreamLanguage::eng;
            settings.secondarySubtitleLanguage = StreamLanguage::eng;
            settings.enableSecondarySubtitle = true;
            MediaSourceSelectorState selector;
            selector.update(item("a", "f2", {source("a", "x")}), _emby, settings);
            QCOMPARE(selector.subtitleStream->language, std::optional<QString>("eng"));
            QVERIFY(MediaSourceSelectorState::isOff(selector.secondarySubtitleStream));
            // The menus: off first, the other row's stream not choosable.
            const QList<SelectorEntry> entries = selector.secondarySubtitleEntries();
            // Off and the three subtitles: chi is entry 1, eng entry 2 and jpn entry 3. Entry 2 is
            // the one already used by the first row.
            QCOMPARE(entries.size(), 4);
            QVERIFY(entries.at(0).selected);
            QVERIFY(!entries.at(2).enabled);
            // The refusal has to sit in the selector itself and not only in the disabled menu
            // entry, since this call goes past the menu.
            selector.chooseSecondarySubtitle(2);   // refused: it is the subtitle
            QVERIFY(MediaSourceSelectorState::isOff(selector.secondarySubtitleStream));
        } else if (name == QLatin1String("offStays")) {
            MediaSourceSelectorState selector;
            Item shown = item("a", "f3", {source("a", "x")});
            selector.update(shown, _emby, settings);
            selector.chooseSubtitle(0);
            selector.chooseAudio(0);
            // A changed favourite mark gives the page a new item with the same sources. This is
            // the usual reason for a second update, and it must not run the preference rules again
            // over the user's choice.
            UserData favourite;
            favourite.isFavorite = true;
            selector.update(shown.copyWith(std::nullopt, favourite), _emby, settings);
            QVERIFY(MediaSourceSelectorState::isOff(selector.subtitleStream));
            QVERIFY(MediaSourceSelectorState::isOff(selector.audioStream));
            const MediaSourceSelectorState::PlayChoice choice = selector.playChoice(false);
            // Off is passed on as -1, which is distinct from an empty optional. The receiver can
            // tell "no audio" from "nothing chosen".
            QCOMPARE(choice.audioIndex, std::optional<qint64>(-1));
            QCOMPARE(choice.subtitleIndex, std::optional<qint64>(-1));
            QCOMPARE(choice.secondarySubtitleIndex, std::optional<qint64>(-1));
        } else {
            // The route asked for a version by its id. It wins over the first source in the list.
            MediaSourceSelectorState selector(QStringLiteral("b"));
            selector.update(item("a", "f4", {source("a", "x.E01"), source("b", "y.E01")}), _emby, settings);
            QCOMPARE(selector.mediaSource->id, QStringLiteral("b"));
            // The id is used up by the first update. From then on the selector works from the
            // choices made on the page.
            QVERIFY(!selector.initialSourceId);
            selector.carryOver();
            selector.update(item("a", "f5", {source("c", "x.E02"), source("d", "y.E02")}), _emby, settings);
            QCOMPARE(selector.mediaSource->id, QStringLiteral("d"));   // by name now
            // Addresses: the main one first (the server name), then the others.
            QCOMPARE(selector.routingEntries().size(), 2);
            QCOMPARE(selector.serverRouting->id, QString());
        }
    }

    // ---- remembered choices

    void rememberedEviction()
    {
        // A separate helper with its own writer, so the hundred entries reach neither the shared
        // instance nor the store.
        RememberTracksHelper helper;
        QStringList written;
        // The text is taken by value because the function is a coroutine: its parameters are kept
        // with the running task, while a reference could outlive what it points to.
        helper.setWriter([&written](QString text) -> QCoro::Task<void> {
            written << text;
            co_return;
        });
        QCoro::waitFor(helper.load());
        const auto save = [&helper](int i) {
            RememberTrack track;
            track.serverId = QStringLiteral("evict");
            track.itemId = QString::number(i);
            track.sourceId = QStringLiteral("s");
            QCoro::waitFor(helper.saveRememberTrack(track));
        };
        // Loading may bring in entries that earlier tests have stored, so the number to add
        // depends on them. With one entry there already, the loop saves keys 1 to 99.
        const int before = int(helper.entries().size());
        for (int i = 1; i <= 100 - before; ++i)
            save(i);
        QCOMPARE(helper.entries().size(), 100);
        // The key exists already, so the count stays at 100 and only its place in the order
        // changes. If saving again kept the old place, key 1 could be the one dropped next.
        save(1);      // saved again: the newest now
        save(1000);   // the 101st key: the oldest goes, which is no longer key 1
        QCOMPARE(helper.entries().size(), 100);
        QVERIFY(helper.keys().contains(QStringLiteral("evict:1")));
        QVERIFY(helper.keys().contains(QStringLiteral("evict:1000")));
        // The order of the keys is the order of saving, with the newest at the end.
        QCOMPARE(helper.keys().last(), QStringLiteral("evict:1000"));
        // With one entry at the start this is 99 saves in the loop and the two after it, 101 in
        // all. Loading does not write.
        QCOMPARE(written.size(), 100 - before + 2);   // stored after every save
        // What is written is the whole list and not just the change, so the last text alone must
        // hold all 100 entries. The size_t is there because QCOMPARE wants the same type on both
        // sides.
        QCOMPARE(json::parse(written.last().toUtf8()).size(), size_t(100));
    }

    // Episode 3 played with subtitle position 2; after a restart episode 5 of the same season
    // starts with the subtitle at position 2.
    void rememberedAcrossRestart()
    {
        {
            RememberTracksHelper helper;
            QCoro::waitFor(helper.load());
            // Audio is given as -1, which means Off, the subtitle as position 2, and no secondary
            // subtitle is given.
            QCoro::waitFor(helper.saveRememberTrackWithItem(itemOf(episodeJson(1, 3)), QStringLiteral("e1-3-src"), -1,
                                                            2, std::nullopt));
            const RememberTrack &saved = helper.entries().last();
            // An episode is stored under its season and not under its own id. This is what lets
            // episode 5 find the choice made for episode 3.
            QCOMPARE(saved.serverId + ":" + saved.itemId, QStringLiteral("srv:sea1"));
            QCOMPARE(saved.audioIndex, std::optional<qint64>(-1));
            // Off has no language to remember, while the subtitle's language is looked up from its
            // position in the source.
            QVERIFY(!saved.audioLang);
            QCOMPARE(saved.subtitleLang, std::optional<QString>("jpn"));
        }
        // Writes can still be waiting, so they have to reach the store before it is closed.
        // Otherwise the second helper would load a list without this entry.
        QCoro::waitFor(StorageUtil::flush());
        StorageUtil::closeStore();   // as a new run would open it
        RememberTracksHelper restarted;
        QCoro::waitFor(restarted.load());
        const std::optional<RememberedChoice> found = restarted.findRememberTrack(itemOf(episodeJson(1, 5)));
        QVERIFY(found);
        QCOMPARE(found->source.id, QStringLiteral("e1-5-src"));   // by name: Show.E05 is Show.E03
        QCOMPARE(found->subtitle->language, std::optional<QString>("jpn"));
        // The stream is found in the new episode's own source. Its position there is compared,
        // since the stream object of episode 3 is of no use for episode 5.
        QCOMPARE(found->source.getSubtitleStreams().indexOf(*found->subtitle), 2);
        QVERIFY(!found->audio);   // off is not restored as off
    }

    // ---- play

    void playWithPlayerProgram()
    {
        AppRouter router;
        PlaybackInfoScreenModel page(_emby, itemOf(episodeJson(1, 3)), std::nullopt, std::nullopt, &router);
        load(page);
        // Waiting here makes sure that play finds the information in the cache. It also fixes the
        // count of one request that is checked at the end.
        QTRY_VERIFY(page.cubit()->getPlaybackInfoFromCache(QStringLiteral("e1-3")).has_value());
        MediaSourceSelectorState *selector = page.selector();
        QCOMPARE(selector->mediaSource->id, QStringLiteral("e1-3-src"));
        selector->chooseAudio(0);      // off
        selector->chooseSubtitle(3);   // jpn: position 2 of the subtitles, server index 7
        selector->chooseRouting(1);

        // A failed write of the remembered choice does not keep the player from starting.
        RememberTracksHelper::instance().setWriter([](QString) -> QCoro::Task<void> {
            // The co_return after the throw is not reached but makes the lambda a coroutine. So
            // the error is delivered through the task, as a real failed write would be, and not
            // thrown by the call itself.
            throw StorageError("disk full");
            co_return;
        });
        const QString record = _scratch.filePath(QStringLiteral("run-%1").arg(_serial));
        const QString script = _scratch.filePath(QStringLiteral("script-%1").arg(_serial));
        // Opening for writing creates an empty script, so the fake player gets a file that exists
        // but holds no steps.
        QFile(script).open(QIODevice::WriteOnly);
        // The player is a child process and inherits the environment, so these three must be set
        // before play. The serial number in the paths keeps the record apart from other runs.
        qputenv("FAKE_PLAYER_SCRIPT", script.toUtf8());
        qputenv("FAKE_PLAYER_RECORD", record.toUtf8());
        qputenv("FAKE_PLAYER_EXIT", "0");
        const int itemRequests = count(QStringLiteral("/emby/Users/u-carol/Items/e1-3"));
        const int episodeRequests = count(QStringLiteral("/emby/Shows/ser1/Episodes"));
        const int seasonRequests = count(QStringLiteral("/emby/Shows/ser1/Seasons"));

        // The last argument selects the way to play: 0 starts the player program, 1 opens the page
        // inside the app and 2 goes to the external player. The task ends only after the program
        // has exited and the page has reloaded, which is why the counts below need no waiting.
        QCoro::waitFor(page.play(page.cubit()->getSuccessItem().value(), 0));

        const QByteArray startup = readFile(QDir(record).filePath(QStringLiteral("startup.json")));
        QVERIFY2(!startup.isEmpty(), "the player was not started");
        const Json data = json::parse(startup)["playbackData"];
        QCOMPARE(json::toQString(data["sourceId"]), QStringLiteral("e1-3-src"));
        QCOMPARE(data["audioStreamIndex"].get<qint64>(), -1);
        // The player gets the position among the subtitles. The server index of the same stream
        // would be 7.
        QCOMPARE(data["subtitleStreamIndex"].get<qint64>(), 2);
        QCOMPARE(data["secondarySubtitleStreamIndex"].get<qint64>(), -1);   // secondary subtitles off
        QCOMPARE(data["position"].get<qint64>(), 5000000);                  // resume ticks / 10
        QCOMPARE(json::toQString(data["playbackInfo"]["PlaySessionId"]), QStringLiteral("ps-e1-3"));
        // The address chosen on the page goes to the player, while the page's own reload still
        // reaches the server's main address, as the counts below show.
        QCOMPARE(json::toQString(data["embyServerUrl"]), QStringLiteral("http://127.0.0.1:9/alt"));
        // The choice stays remembered in memory.
        QVERIFY(RememberTracksHelper::instance().keys().contains(QStringLiteral("srv:sea1")));

        // After the player's exit: the item and its episodes again, nothing else.
        QCOMPARE(count(QStringLiteral("/emby/Users/u-carol/Items/e1-3")), itemRequests + 1);
        // The episode list is asked again because playing may have changed the progress of several
        // episodes. The seasons are not affected by that.
        QCOMPARE(count(QStringLiteral("/emby/Shows/ser1/Episodes")), episodeRequests + 1);
        QCOMPARE(count(QStringLiteral("/emby/Shows/ser1/Seasons")), seasonRequests);
        QCOMPARE(count(QStringLiteral("/emby/Items/e1-3/Similar")), 0);
        QCOMPARE(listCount(QStringLiteral("ListItemIds")), 0);
        // Playing and reloading both use the information from the first load.
        QCOMPARE(count(QStringLiteral("/emby/Items/e1-3/PlaybackInfo")), 1);
    }

    void playInAppAndChapterStart()
    {
        AppRouter router;
        const Item episode = itemOf(episodeJson(1, 2));
        // The route is pushed before the holder opens because the holder follows this page of the
        // router to notice when the user comes back to it.
        QVERIFY(router.pushRoute(QStringLiteral("/playbackInfo"),
                                 QVariantList{QVariant::fromValue(*_emby.id()), QVariant::fromValue(episode)}));
        PlaybackInfoPageHolder holder;
        QVERIFY(openHolder(holder, router, episode));
        PlaybackInfoScreenModel &page = *holder.model();
        QTRY_VERIFY(page.cubit()->getPlaybackInfoFromCache(QStringLiteral("e1-2")).has_value());
        page.selector()->chooseSubtitle(0);
        // The given start of 42 seconds takes the place of the item's resume position, which would
        // be 5 seconds.
        QCoro::waitFor(page.play(*page.cubit()->getSuccessItem(), 1, std::chrono::microseconds(42000000)));
        QCOMPARE(router.currentPath(), QStringLiteral("/player"));
        const QVariant argument = router.currentPage()->argument();
        QVERIFY(argument.canConvert<PlaybackData>());
        const PlaybackData data = argument.value<PlaybackData>();
        QCOMPARE(data.sourceId, std::optional<QString>("e1-2-src"));
        QCOMPARE(data.audioStreamIndex, std::optional<qint64>(0));   // the default audio, first of the list
        QCOMPARE(data.subtitleStreamIndex, std::optional<qint64>(-1));
        QCOMPARE(data.startPosition, std::optional<std::chrono::microseconds>(42000000));
        QCOMPARE(data.playbackInfo->playSessionId, QStringLiteral("ps-e1-2"));
        // The page inside the app gets no episode list, unlike the external player in
        // playExternalBehindLoading.
        QVERIFY(!data.episodes);

        // Back on the page: the item is loaded again.
        const int itemRequests = count(QStringLiteral("/emby/Users/u-carol/Items/e1-2"));
        router.pop();
        QCOMPARE(router.currentPath(), QStringLiteral("/playbackInfo"));
        // The reload is started by the router's change and gives the test no task to wait for, so
        // the count is polled.
        QTRY_COMPARE(count(QStringLiteral("/emby/Users/u-carol/Items/e1-2")), itemRequests + 1);
    }

    // The page reloads when it becomes the top page again, not while another page of the same
    // route lies over it, nor for a change of the router that leaves it on top.
    void reloadOnlyOnReturn()
    {
        AppRouter router;
        const Item first = itemOf(episodeJson(1, 2));
        QVERIFY(router.pushRoute(QStringLiteral("/playbackInfo"),
                                 QVariantList{QVariant::fromValue(*_emby.id()), QVariant::fromValue(first)}));
        PlaybackInfoPageHolder holder;
        QVERIFY(openHolder(holder, router, first));
        PlaybackInfoScreenModel &page = *holder.model();
        QTRY_VERIFY(page.cubit()->getPlaybackInfoFromCache(QStringLiteral("e1-2")).has_value());
        const int itemRequests = count(QStringLiteral("/emby/Users/u-carol/Items/e1-2"));

        // Another item's page over this one: this page loads nothing.
        QVERIFY(router.pushRoute(QStringLiteral("/playbackInfo"),
                                 QVariantList{QVariant::fromValue(*_emby.id()), QVariant::fromValue(itemOf(episodeJson(1, 3)))}));
        // A request that must not happen can't be waited for. The test gives it 200 ms to turn up
        // and then looks at the count.
        QTest::qWait(200);
        QCOMPARE(count(QStringLiteral("/emby/Users/u-carol/Items/e1-2")), itemRequests);

        // Back: one reload.
        router.pop();
        QTRY_COMPARE(count(QStringLiteral("/emby/Users/u-carol/Items/e1-2")), itemRequests + 1);
        // The count has just reached its goal; the extra wait would catch a second reload set off
        // by the same return.
        QTest::qWait(200);
        QCOMPARE(count(QStringLiteral("/emby/Users/u-carol/Items/e1-2")), itemRequests + 1);
    }

    void playExternalBehindLoading()
    {
        // No router is given, since the external player opens no page of the app.
        PlaybackInfoScreenModel page(_emby, itemOf(episodeJson(1, 4)));
        load(page);
        std::optional<PlaybackData> handed;
        QList<bool> loading;
        connect(&page, &PlaybackInfoScreenModel::externalLoadingChanged, this,
                [&] { loading << page.externalLoading(); });
        // Replaces the service that starts the external player. It keeps the data and then fails,
        // so one call checks both what is handed over and how the page recovers. The error has to
        // be handled within play, because waitFor would throw it on into the test.
        page.services().playExternal = [&](EmbyServer, PlaybackData data) -> QCoro::Task<void> {
            handed = data;
            throw std::runtime_error("mpv missing");
            co_return;
        };
        QCoro::waitFor(page.play(*page.cubit()->getSuccessItem(), 2));
        QVERIFY(handed);
        // The whole season is handed over, not just the chosen episode.
        QCOMPARE(handed->episodes->size(), 5);
        QCOMPARE(loading, (QList<bool>{true, false}));   // closed also after a failure

        // From the view, with a chapter's start in ticks.
        handed.reset();
        // The view passes the start as ticks in a QVariant: 300000000 / 10 gives the 30000000
        // microseconds expected below. This call returns no task, so the result is polled.
        page.playItem(QVariant::fromValue(*page.cubit()->getSuccessItem()), 2, QVariant(qint64(300000000)));
        QTRY_VERIFY(handed);
        QCOMPARE(handed->startPosition, std::optional<std::chrono::microseconds>(30000000));
    }

    void changeEpisodeCarriesChoices()
    {
        PlaybackInfoScreenModel page(_emby, itemOf(episodeJson(1, 1)));
        load(page);
        page.selector()->chooseAudio(0);
        page.selector()->chooseSubtitle(2);              // eng, position 1
        page.changeEpisode(itemOf(episodeJson(1, 1)));   // the shown one: nothing
        // Carrying the choices over clears the chosen streams. That the subtitle is still set
        // shows that the call for the shown episode ended before that step.
        QVERIFY(page.selector()->subtitleStream);
        page.changeEpisode(itemOf(episodeJson(1, 2)));
        // The carried values are there as soon as changeEpisode returns, while the load is still
        // running. They have to be checked before the next wait, because the new item's update
        // makes use of them.
        QCOMPARE(page.selector()->nextAudioIndex, std::optional<qint64>(-1));
        QCOMPARE(page.selector()->nextSubtitleIndex, std::optional<qint64>(1));
        QCOMPARE(page.selector()->nextSubtitleLanguage, std::optional<QString>("eng"));
        QCOMPARE(page.selector()->nextSourceName, std::optional<QString>("Show.E01.1080p"));
        QTRY_COMPARE(page.cubit()->getSuccessItem()->id, QStringLiteral("e1-2"));
        QCOMPARE(page.selector()->mediaSource->id, QStringLiteral("e1-2-src"));
        // Off survives a change of episode on the page, whereas a choice remembered from an
        // earlier run does not bring it back.
        QVERIFY(MediaSourceSelectorState::isOff(page.selector()->audioStream));
        QCOMPARE(page.selector()->subtitleStream->language, std::optional<QString>("eng"));
        QCOMPARE(count(QStringLiteral("/emby/Shows/ser1/Seasons")), 1);
    }
    // ---- other sources

    // Three Emby servers (the page's own, one that fails, one with a copy) and a Jellyfin one.
    void otherSources()
    {
        const QString rootB = _root + QStringLiteral("b");
        const QString rootC = _root + QStringLiteral("c");
        const QString rootJ = _root + QStringLiteral("j");
        const QString base = _server.baseUrl().toString();
        // The servers are saved after the page's own one, and the third argument marks the
        // Jellyfin server further down.
        const EmbyServer serverB = addServer(server(base + rootB, QStringLiteral("tok-b"), false, 1));
        const EmbyServer serverC = addServer(server(base + rootC, QStringLiteral("tok-c"), false, 2));
        addServer(server(base + rootJ, QStringLiteral("tok-j"), true, 3));
        // A film whose Imdb id doesn't match. The servers return it with the copy, so the test
        // sees whether the answers are compared with the page's item and not just taken over.
        const QString other = QStringLiteral(R"({"Id":"m7","Name":"Other","Type":"Movie","ProviderIds":{"Imdb":"tt9"},)"
                                             R"("MediaSources":[%1]})")
                                  .arg(source("m7-src", "other"));
        // Makes a handler for the shared list path: a search gets the given body and other
        // questions an empty list. The body is captured by value because the handler is called
        // long after this statement.
        const auto search = [](const QByteArray &body) {
            return [body](const FakeRequest &request) {
                if (!request.hasQueryItem(QStringLiteral("AnyProviderIdEquals")))
                    return FakeResponse::json(listBody({}));
                return FakeResponse::json(body);
            };
        };
        _server.on("GET", _root + "/emby/Users/u-carol/Items",
                   search(listBody({movieJson(QStringLiteral("m1"), QStringLiteral("tt1"), 2), other})));
        _server.on("GET", rootB + "/emby/Users/u-carol/Items", FakeResponse::of(500, "broken"));
        _server.on("GET", rootC + "/emby/Users/u-carol/Items",
                   search(listBody({movieJson(QStringLiteral("m1c")), other})));

        AppRouter router;
        const Item movie = itemOf(movieJson(QStringLiteral("m1"), QStringLiteral("tt1"), 2));
        // The film has to be a page on the router, since choosing another server's copy replaces
        // the router's current page.
        QVERIFY(router.pushRoute(QStringLiteral("/playbackInfo"),
                                 QVariantList{QVariant::fromValue(*_emby.id()), QVariant::fromValue(movie)}));
        PlaybackInfoScreenModel page(_emby, movie, std::nullopt, std::nullopt, &router);
        load(page);
        PlaybackInfoCubit *cubit = page.cubit();
        QVERIFY(cubit->getSuccessItem());
        page.showOtherSources();
        // Read right after the call and before an answer can come in: one for each of the three
        // Emby servers. The Jellyfin server is not counted from the start.
        QCOMPARE(cubit->getOtherSourceResult().loadingCount, 3);
        QTRY_COMPARE(cubit->getOtherSourceResult().loadingCount, 0);

        QList<FakeRequest> asked;
        for (const QString &root : {_root, rootB, rootC})
            for (const FakeRequest &request : _server.requestsTo(root + QStringLiteral("/emby/Users/u-carol/Items")))
                if (request.hasQueryItem(QStringLiteral("AnyProviderIdEquals")))
                    asked << request;
        // One search for each server, with no second try at the one that failed.
        QCOMPARE(asked.size(), 3);
        for (const FakeRequest &request : std::as_const(asked)) {
            // All known provider ids go into one request, so a server that knows the film by only
            // one of them can still find it.
            QCOMPARE(request.queryItem(QStringLiteral("AnyProviderIdEquals")), QStringLiteral("imdb.tt1,tvdb.2,tmdb.3"));
            QCOMPARE(request.queryItem(QStringLiteral("IncludeItemTypes")), QStringLiteral("Movie"));
        }
        for (const FakeRequest &request : _server.requests())
            QVERIFY2(!request.path.startsWith(rootJ), qPrintable(request.path));   // Jellyfin never asked

        OtherSourceResult result = cubit->getOtherSourceResult();
        QStringList ids;
        for (const SourceWrapper &candidate : std::as_const(result.sources))
            ids << candidate.source.id;
        // The candidates follow the order of the saved servers, with the versions of one item side
        // by side. The film with the other Imdb id is gone from both answers.
        QCOMPARE(ids, (QStringList{"m1-src1", "m1-src2", "m1c-src1"}));   // nothing from the failing server
        QCOMPARE(result.sources.at(2).server.id(), serverC.id());

        // The dialog: highest bit rate first, tagged once; the copy shown marked.
        const QList<OtherSourceRow> rows = OtherSourceDialog::rows(result.sources, OtherSourceFilters(), QString(),
                                                                   page.selector()->mediaSource->id, _emby.id());
        QCOMPARE(rows.size(), 3);
        // It has 16000000 against 8000000 for the other two.
        QCOMPARE(rows.first().candidate.source.id, QStringLiteral("m1-src2"));
        int tagged = 0;
        for (const OtherSourceRow &row : rows)
            tagged += row.highestBitrate ? 1 : 0;
        QCOMPARE(tagged, 1);
        QCOMPARE(page.selector()->mediaSource->id, QStringLiteral("m1-src1"));
        // The two rows with 8000000 stand in the order they were found, so the page's own m1-src1
        // is row 1 and the copy from the third server row 2.
        QVERIFY(rows.at(2).current == false && rows.at(1).current == true);

        // The same rows as the view gets them.
        const QList<OtherSourceEntry> viewRows = page.otherSourceRows();
        QCOMPARE(viewRows.size(), 3);
        QCOMPARE(viewRows.first().sourceName, QStringLiteral("Film.2.1080p"));
        QVERIFY(viewRows.first().highestBitrate);
        QCOMPARE(page.otherSourcesLoading(), 0);

        // Opened again: nothing is sent.
        const int before = int(_server.requests().size());
        page.showOtherSources();
        QTest::qWait(50);
        // The first result is kept with the cubit. A finished search is not repeated when the
        // dialog opens again.
        QCOMPARE(int(_server.requests().size()), before);

        // A version of the page's item on its own server: switched in place.
        QCoro::waitFor(page.applyOtherSource(result.sources.at(1)));
        QCOMPARE(page.selector()->mediaSource->id, QStringLiteral("m1-src2"));
        // The page stays and only the selector moves to the other version, so the router's item is
        // the same as before.
        QCOMPARE(router.currentPage()->argument().value<Item>().id, QStringLiteral("m1"));

        // Another server's copy: the page is replaced; the new page never searches.
        QCoro::waitFor(page.applyOtherSource(result.sources.at(2)));
        RoutePage *replaced = router.currentPage();
        QCOMPARE(replaced->path(), QStringLiteral("/playbackInfo"));
        QCOMPARE(replaced->argument().value<Item>().id, QStringLiteral("m1c"));
        QCOMPARE(replaced->mediaSourceId(), std::optional<QString>("m1c-src1"));
        // The key leads the new page to the results already found, which is how it can list the
        // copies without a search of its own.
        QVERIFY(replaced->otherSourcesKey());
        const int beforeNew = int(_server.requests().size());
        // Built from what the route carries, as the holder of the replaced page would do it.
        PlaybackInfoScreenModel next(serverC, replaced->argument().value<Item>(), replaced->mediaSourceId(),
                                     replaced->otherSourcesKey(), &router);
        load(next);
        QCOMPARE(next.selector()->mediaSource->id, QStringLiteral("m1c-src1"));
        QCOMPARE(next.cubit()->getOtherSourceResult().sources.size(), 3);
        next.showOtherSources();
        QTest::qWait(50);
        // Looks only at requests sent since the new page was made. Neither the search nor the copy
        // itself may be fetched again, as both came along with the route.
        for (const FakeRequest &request : _server.requests().mid(beforeNew)) {
            QVERIFY2(!request.hasQueryItem(QStringLiteral("AnyProviderIdEquals")), qPrintable(request.path));
            QVERIFY2(request.path != rootC + QStringLiteral("/emby/Users/u-carol/Items/m1c"), "item asked again");
        }

        // A searched server deleted meanwhile: its copies are left out, nothing breaks.
        runVoid(EmbyServerCubit::instance().deleteServer(serverC));
        QVERIFY(!embyServerByIdMaybe(serverC.id()));
        result = cubit->getOtherSourceResult();
        // The third source belonged to the deleted server. Both pages see the change without a new
        // search, so the saved servers are consulted when the result is read.
        QCOMPARE(result.sources.size(), 2);
        QCOMPARE(next.cubit()->getOtherSourceResult().sources.size(), 2);
        Q_UNUSED(serverB);
    }

    // An episode: the series from the page's server, then the same season of each matching series
    // on every server.
    void otherSourcesOfEpisode()
    {
        _server.on("GET", _root + "/emby/Users/u-carol/Items", [](const FakeRequest &request) {
            if (!request.hasQueryItem(QStringLiteral("AnyProviderIdEquals")))
                return FakeResponse::json(listBody({}));
            // The two series match through different providers, one by Imdb and one by Tvdb.
            // Either id must be enough.
            return FakeResponse::json(listBody({R"({"Id":"ser1","Name":"Show","Type":"Series","ProviderIds":{"Imdb":"tt7"}})",
                                                R"({"Id":"serX","Name":"Show","Type":"Series","ProviderIds":{"Tvdb":"8"}})"}));
        });
        // This series has only episode 3, which makes its share of the episode count differ from
        // the five of the first series.
        _server.on("GET", _root + "/emby/Shows/serX/Episodes", FakeResponse::json(listBody({episodeJson(1, 3)})));
        PlaybackInfoCubit cubit(_emby);
        QCoro::waitFor(cubit.getData(itemOf(episodeJson(1, 3))));
        cubit.getOtherSources();
        // The call above returns before the answers are in. The list may not exist yet or may be
        // empty, so both are ruled out before its first entry is read.
        QTRY_VERIFY(cubit.otherSources() && !cubit.otherSources()->isEmpty()
                    && cubit.otherSources()->first().status == OtherSourcesStatus::success);
        const QList<FakeRequest> searched = _server.requestsTo(_root + QStringLiteral("/emby/Users/u-carol/Items"));
        // These are the ids of the series, which the episode itself doesn't carry, so the series
        // had to be loaded from the page's server first.
        QCOMPARE(searched.last().queryItem(QStringLiteral("AnyProviderIdEquals")), QStringLiteral("imdb.tt7,tvdb.8"));
        QCOMPARE(searched.last().queryItem(QStringLiteral("IncludeItemTypes")), QStringLiteral("Series"));
        const OtherSourceResult result = cubit.getOtherSourceResult();
        QCOMPARE(result.sources.size(), 2);                                        // episode 3 of both series
        QCOMPARE(result.sources.first().episodeCount, std::optional<qint64>(6));   // 5 + 1 episodes
        // The season is asked for by its number, because season ids differ from series to series.
        QCOMPARE(_server.requestsTo(_root + QStringLiteral("/emby/Shows/serX/Episodes")).first().queryItem(QStringLiteral("Season")), QStringLiteral("1"));
    }

    // A search dropped by a season change: its late answers do not land in the next search.
    void otherSourcesDroppedBySeasonChange()
    {
        int searches = 0;
        _server.on("GET", _root + "/emby/Users/u-carol/Items", [&searches](const FakeRequest &request) {
            // changeSeason asks on this path too, and its question must be answered before the
            // searches are counted.
            if (request.hasQueryItem(QStringLiteral("ParentId")))
                return FakeResponse::json(listBody({episodeJson(2, 1)}));
            if (!request.hasQueryItem(QStringLiteral("AnyProviderIdEquals")))
                return FakeResponse::json(listBody({}));
            // Counts searches only. The first is held back by 300 ms so that it is still open when
            // the season changes and the second search has time to finish before it.
            if (++searches == 1) {   // the first search answers late, with the first series
                FakeResponse late = FakeResponse::json(
                    listBody({R"({"Id":"ser1","Name":"Show","Type":"Series","ProviderIds":{"Imdb":"tt7"}})"}));
                late.delayMs = 300;
                return late;
            }
            return FakeResponse::json(
                listBody({R"({"Id":"serX","Name":"Show","Type":"Series","ProviderIds":{"Imdb":"tt7"}})"}));
        });
        _server.on("GET", _root + "/emby/Shows/serX/Episodes", FakeResponse::json(listBody({episodeJson(2, 1)})));
        PlaybackInfoCubit cubit(_emby);
        QCoro::waitFor(cubit.getData(itemOf(episodeJson(1, 1))));
        cubit.getOtherSources();
        // The season may change only after the first search has reached the server, or there would
        // be no late answer to drop.
        QTRY_COMPARE(searches, 1);
        QCoro::waitFor(cubit.changeSeason(itemOf(R"({"Id":"sea2","Name":"Season 2","Type":"Season"})")));
        QVERIFY(!cubit.otherSources());
        cubit.getOtherSources();
        QTRY_COMPARE(cubit.getOtherSourceResult().sources.size(), 1);
        // The late search goes on to the first series' season; its answer is dropped.
        const auto lateSeason = [this] {
            // The search names the season with Season, while the page's own episode list is
            // selected by SeasonId. The parameter therefore tells a request of the late search
            // from one made by the page.
            for (const FakeRequest &request : _server.requestsTo(_root + QStringLiteral("/emby/Shows/ser1/Episodes")))
                if (request.hasQueryItem(QStringLiteral("Season")))
                    return true;
            return false;
        };
        QTRY_VERIFY(lateSeason());
        // Gives the answer to that request time to arrive, since the test is about what happens to
        // it afterwards.
        QTest::qWait(100);
        const OtherSourceResult result = cubit.getOtherSourceResult();
        QCOMPARE(result.sources.size(), 1);
        QCOMPARE(result.sources.first().item.id, QStringLiteral("e2-1"));
        // If the late season had been added, its five episodes would have raised this number even
        // where the list of sources looked right.
        QCOMPARE(result.sources.first().episodeCount, std::optional<qint64>(1));
    }

    // Filters: all options of a filter equal none; frame rate filters with its single option;
    // the Other languages list sources without a listed language.
    void dialogFilters()
    {
        // The source has only the streams given, so a filter on anything else finds no value in
        // it.
        const auto candidate = [](const QString &streams) {
            SourceWrapper wrapper;
            wrapper.source = MediaSource::fromJson(
                json::parse(QStringLiteral(R"({"Id":"x","Name":"x","MediaStreams":[%1]})").arg(streams).toUtf8()));
            return wrapper;
        };
        const SourceWrapper english = candidate(stream("Subtitle", "eng", 1));
        const SourceWrapper german = candidate(stream("Subtitle", "ger", 1));
        OtherSourceFilters filters;
        filters.subtitle = OtherSourceFilters::subtitleOptions;
        QVERIFY(OtherSourceDialog::passes(german, filters));
        filters.subtitle = {StreamLanguage::eng};
        QVERIFY(OtherSourceDialog::passes(english, filters));
        QVERIFY(!OtherSourceDialog::passes(german, filters));
        // ger is not among the listed languages, so it counts as other, while eng has an option of
        // its own and does not.
        filters.subtitle = {StreamLanguage::other};
        QVERIFY(!OtherSourceDialog::passes(english, filters));
        QVERIFY(OtherSourceDialog::passes(german, filters));
        // Clears the subtitle choice, which would turn away the english candidate by itself and
        // hide what the frame rate filter does.
        filters = {};
        filters.frameRate = OtherSourceFilters::frameRateOptions;
        // The source has no video stream and so no frame rate to match. If the rule that all
        // options equal none held here as well, it would pass.
        QVERIFY(!OtherSourceDialog::passes(english, filters));
    }
};

// Runs the tests with an application object that has no GUI. The include after it is needed
// because the class with Q_OBJECT is defined in this source file, so its generated code must be
// compiled together with it.
QTEST_GUILESS_MAIN(TestPlaybackInfo)
#include "tst_playback_info.moc"
