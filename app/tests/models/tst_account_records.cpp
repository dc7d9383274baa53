// Logins, playback records, icon packs, the copy holder and the Trakt records.

#include <QFloat16>   // QCOMPARE of two Json values weighs QTest's qfloat16 overload, which needs the whole type
#include <QTest>

#include "models/local/user_view.h"
#include "models/local/wrapped.h"
#include "models/remote/authenticate.h"
#include "models/remote/icon_pack.h"
#include "models/remote/library_counts.h"
#include "models/remote/playback_body.h"
#include "models/remote/playback_info.h"
#include "models/remote/trakt.h"
#include "utils/json.h"

namespace {

// QByteArray(text) copies up to the first NUL, so a test text must not hold an embedded one.
Json parseJson(const char *text)
{
    return json::parse(QByteArray(text));
}

// Collects the member names in iteration order, so a comparison with a literal list checks the
// order as well as the presence. The expected lists are not alphabetical ("User" before
// "AccessToken"), so an object type that sorted its keys would fail them.
QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}

}   // namespace

// QTest runs each private slot as a test of its own, and a slot ending in _data supplies the rows
// for the slot of the same name. The slots share no state, so they can be reordered or run singly.
class TestAccountRecords : public QObject
{
    Q_OBJECT

private slots:
    // An empty object must be a readable login: missing texts become null QStrings, and the writer
    // still puts out its whole set of keys.
    void emptyLoginReadsAndWrites()
    {
        const Authenticate login = Authenticate::fromJson(parseJson("{}"));
        QCOMPARE(login.user.name, QString());
        QCOMPARE(login.user.id, QString());
        QCOMPARE(login.accessToken, QString());
        const Json written = login.toJson();
        QCOMPARE(keysOf(written), QStringList({"User", "AccessToken"}));
        QCOMPARE(keysOf(written["User"]), QStringList({"Name", "Id", "PrimaryImageTag", "Policy", "ServerId"}));
        // A null QString is written as an empty text, whereas the three optional members below are
        // written as null. Swapping the two forms would change what a reader of the stored login
        // sees.
        QCOMPARE(written["User"]["Name"], Json(""));
        QVERIFY(written["User"]["PrimaryImageTag"].is_null());
        QVERIFY(written["User"]["Policy"].is_null());
        QVERIFY(written["User"]["ServerId"].is_null());
    }

    // Reads a filled login, writes it and reads it again. SessionInfo is not among the keys a
    // login writes; it is here to show that an extra key does not make the read fail.
    void loginRoundTripAndCopy()
    {
        const Authenticate login = Authenticate::fromJson(parseJson(R"({"User": {"Name": "ann", "Id": "u1",
            "PrimaryImageTag": "av", "ServerId": "s1", "Policy": {"IsAdministrator": true,
            "EnableContentDeletionFromFolders": ["a", "b"], "EnableSubtitleManagement": true}},
            "AccessToken": "secret-token", "SessionInfo": {"Id": "ignored"}})"));
        QCOMPARE(login.user.policy->enableContentDeletionFromFolders, QStringList({"a", "b"}));
        // This comparison only proves as much as the equality of User covers, which is why the
        // renamed copy at the end must come out unequal.
        QCOMPARE(Authenticate::fromJson(login.toJson()).user, login.user);
        // The input gave three policy keys, yet six are written: the record fixes the set and the
        // order, not the text it was read from.
        QCOMPARE(keysOf(login.user.policy->toJson()),
                 QStringList({"IsAdministrator", "EnableContentDeletion", "EnableContentDeletionFromFolders",
                              "EnableContentDownloading", "EnableSubtitleDownloading", "EnableSubtitleManagement"}));

        // copyWith takes the new user and keeps the access token, so a changed profile does not
        // cost the session.
        User renamed = login.user;
        renamed.name = QStringLiteral("ann2");
        const Authenticate copy = login.copyWith(renamed);
        QCOMPARE(copy.accessToken, QStringLiteral("secret-token"));
        QCOMPARE(copy.user.name, QStringLiteral("ann2"));
        QVERIFY(!(copy.user == login.user));
    }

    // A missing folder list is read as an empty list and written as [], not as null as the
    // optional members of User are. The type check comes before the size check because a null also
    // has size 0.
    void policyWithoutFolders()
    {
        const Policy policy = Policy::fromJson(parseJson(R"({"IsAdministrator": false})"));
        QVERIFY(policy.enableContentDeletionFromFolders.isEmpty());
        QVERIFY(policy.toJson()["EnableContentDeletionFromFolders"].is_array());
        QCOMPARE(policy.toJson()["EnableContentDeletionFromFolders"].size(), size_t(0));
    }

    // The rows put a wrong type at three depths: a top-level text, a nested record and an element
    // inside a list. All of them are well-formed JSON, so the failure has to come from reading the
    // record.
    void wrongFormsFail_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("token is a number") << QByteArray(R"({"AccessToken": 5})");
        QTest::newRow("user is a text") << QByteArray(R"({"User": "ann"})");
        QTest::newRow("folder list holds a number")
            << QByteArray(R"({"User": {"Policy": {"EnableContentDeletionFromFolders": [1]}}})");
    }
    void wrongFormsFail()
    {
        QFETCH(QByteArray, text);
        // The macro also fails when an exception of some other type comes out, so the reader must
        // report these cases as JsonError itself.
        QVERIFY_THROWS_EXCEPTION(JsonError, Authenticate::fromJson(json::parse(text)));
    }

    void playbackInfoAndCounts()
    {
        const PlaybackInfo info = PlaybackInfo::fromJson(parseJson(R"({"MediaSources": [{"Id": "m1", "Bitrate": 9.5}],
                                                               "PlaySessionId": "ps"})"));
        QCOMPARE(info.mediaSources.size(), 1);
        // A real in an integer field is cut, not refused: 9.5 becomes 9.
        QCOMPARE(info.mediaSources.first().bitrate, qint64(9));
        QCOMPARE(keysOf(info.toJson()), QStringList({"MediaSources", "PlaySessionId"}));
        const PlaybackInfo empty = PlaybackInfo::fromJson(parseJson("{}"));
        QVERIFY(empty.mediaSources.isEmpty());
        QCOMPARE(empty.playSessionId, QString());

        // Covers both number forms and a missing key: 12 stays, 3.0 is read as the integer 3 and
        // written without its fraction, and the absent SeriesCount becomes 0 and is still written.
        const LibraryCounts counts = LibraryCounts::fromJson(parseJson(R"({"MovieCount": 12, "EpisodeCount": 3.0})"));
        QCOMPARE(counts.movieCount, qint64(12));
        QCOMPARE(counts.seriesCount, qint64(0));
        QCOMPARE(json::dump(counts.toJson()), QByteArray(R"({"MovieCount":12,"SeriesCount":0,"EpisodeCount":3})"));
    }

    // The event is carried as an int so that the same column can also hold -1, for a body whose
    // eventName is left unset.
    void playbackBodies_data()
    {
        QTest::addColumn<int>("event");         // -1: none
        QTest::addColumn<QString>("written");   // empty: null
        QTest::newRow("progress") << int(EventName::timeUpdate) << "TimeUpdate";
        QTest::newRow("pause") << int(EventName::pause) << "Pause";
        QTest::newRow("unpause") << int(EventName::unpause) << "Unpause";
        QTest::newRow("start or stop") << -1 << "";
    }
    void playbackBodies()
    {
        QFETCH(int, event);
        QFETCH(QString, written);
        PlaybackBody body;
        // The cast back is valid because each non-negative row was made from an EventName value.
        if (event >= 0)
            body.eventName = EventName(event);
        body.playbackRate = 1.5;
        body.positionTicks = 12345;
        body.itemId = QStringLiteral("i1");
        const Json json = body.toJson();
        // All 20 keys are written although at most four fields were set, so a new field in the
        // body has to be counted here too.
        QCOMPARE(json.size(), size_t(20));
        QCOMPARE(json.begin().key(), std::string("EventName"));
        // An unset event still leaves its key in place, first and holding null, instead of being
        // left out.
        if (written.isEmpty())
            QVERIFY(json["EventName"].is_null());
        else
            QCOMPARE(json["EventName"], Json(written.toStdString()));
        // None of the values from here to the queue were set above, so these lines pin the
        // defaults of the body.
        QCOMPARE(json["VolumeLevel"], Json(100));
        QCOMPARE(json["RepeatMode"], Json("RepeatNone"));
        QCOMPARE(json["PlayMethod"], Json("DirectStream"));
        QCOMPARE(json["MaxStreamingBitrate"], Json(140000000));
        QCOMPARE(json["CanSeek"], Json(true));
        QCOMPARE(json["PlaylistLength"], Json(1));
        QVERIFY(json["NowPlayingQueue"].is_array() && json["NowPlayingQueue"].empty());
        // The local variable named json does not hide the namespace here, since a name before ::
        // is looked up among namespaces and types only.
        QCOMPARE(json::dump(json["PlaybackRate"]), QByteArray("1.5"));
    }

    // Steps through the life of a pack: read without address or icons, then given its address,
    // then its icons. Each copyWith must keep what it was not handed.
    void iconPacks()
    {
        const IconPack pack = IconPack::fromJson(parseJson(R"({"name": "Flat", "description": "d"})"));
        QVERIFY(pack.icons.isEmpty());
        QCOMPARE(pack.url, QString());
        // The icons come first in the argument list, so nullopt is needed to skip them and change
        // the address alone.
        const IconPack fetched = pack.copyWith(std::nullopt, QStringLiteral("https://example.invalid/pack.json"));
        QCOMPARE(fetched.url, QStringLiteral("https://example.invalid/pack.json"));
        QCOMPARE(fetched.name, QStringLiteral("Flat"));
        const IconPack withIcons = fetched.copyWith(QList<IconPackData>{{QStringLiteral("a"), QStringLiteral("u")}});
        QCOMPARE(withIcons.url, fetched.url);
        // The address is written first although the input text began with the name; the order
        // belongs to the record.
        QCOMPARE(json::dump(withIcons.toJson()),
                 QByteArray(R"({"url":"https://example.invalid/pack.json","name":"Flat","description":"d",)"
                            R"("icons":[{"name":"a","url":"u"}]})"));
    }

    // Two layers of optional tell three requests apart: an empty outer one keeps the current
    // value, a wrapper around nullopt clears it, and a wrapper around a value replaces it. A
    // single optional could not express both keeping and clearing.
    void wrappedClearsOrKeeps()
    {
        const std::optional<QString> current = QStringLiteral("mpv.exe");
        QCOMPARE(applyWrapped(current, std::optional<Wrapped<std::optional<QString>>>()), current);
        QCOMPARE(applyWrapped(current, std::optional(Wrapped<std::optional<QString>>{std::nullopt})),
                 std::optional<QString>());
        QCOMPARE(applyWrapped(current, std::optional(Wrapped<std::optional<QString>>{QStringLiteral("x")})),
                 std::optional<QString>(QStringLiteral("x")));
    }

    // copyWith swaps the latest items and carries the library and the hidden flag over.
    void userViewsKeepTheirLibrary()
    {
        Item library;
        library.id = QStringLiteral("lib-1");
        library.collectionType = QStringLiteral("movies");
        const UserView view{library, {}, true};
        Item latest;
        latest.id = QStringLiteral("m1");
        const UserView filled = view.copyWith({latest});
        QCOMPARE(filled.view, library);
        QVERIFY(filled.isHidden);
        QCOMPARE(filled.latestItems.size(), 1);
        // Equality must take the latest items into account; otherwise a refreshed row would look
        // the same as the stale one.
        QVERIFY(!(filled == view));
        QCOMPARE(filled, view.copyWith({latest}));
        // Equal views must hash alike, or QHash and QSet would not find a view that compares
        // equal.
        QCOMPARE(qHash(filled), qHash(view.copyWith({latest})));
    }

    // Both tokens are required, while the times have defaults: expires_in 86400 and created_at 0.
    // expiresAt adds the two, so 0 + 86400 gives a moment long past.
    void traktTokens()
    {
        const TraktToken token = TraktToken::fromJson(parseJson(R"({"access_token": "a", "refresh_token": "r"})"));
        QCOMPARE(token.expiresIn, qint64(86400));
        QCOMPARE(token.createdAt, qint64(0));
        QCOMPARE(token.expiresAt(), qint64(86400));   // long expired
        QCOMPARE(json::dump(token.toJson()),
                 QByteArray(R"({"access_token":"a","refresh_token":"r","expires_in":86400,"created_at":0})"));
        QVERIFY_THROWS_EXCEPTION(JsonError, TraktToken::fromJson(parseJson(R"({"access_token": "a"})")));
        QVERIFY_THROWS_EXCEPTION(JsonError,
                                 TraktToken::fromJson(parseJson(R"({"access_token": 1, "refresh_token": "r"})")));
    }

    // Reads a stored login that holds more than the record keeps. The user's "name" is not taken
    // for a username, and "account" is gone after writing.
    void traktStoredLogin()
    {
        const TraktConfig config = TraktConfig::fromJson(parseJson(R"({"token": {"access_token": "a",
            "refresh_token": "r", "expires_in": 7776000, "created_at": 1700000000.7},
            "settings": {"user": {"name": "no username here"}, "account": {"timezone": "UTC"}}})"));
        QCOMPARE(config.settings.user.username, QString());
        // The fraction is cut, so 1700000000.7 becomes 1700000000 and is written back as an
        // integer.
        QCOMPARE(config.token.createdAt, qint64(1700000000));
        QCOMPARE(json::dump(config.toJson()),
                 QByteArray(R"({"token":{"access_token":"a","refresh_token":"r","expires_in":7776000,)"
                            R"("created_at":1700000000},"settings":{"user":{"username":""}}})"));
        // Renewing replaces the token alone; the settings stay with the copy.
        TraktToken renewed = config.token;
        renewed.accessToken = QStringLiteral("b");
        QCOMPARE(config.copyWith(renewed).token.accessToken, QStringLiteral("b"));
        QCOMPARE(config.copyWith(renewed).settings.user.username, config.settings.user.username);

        // The same two tokens are enough for TraktToken alone, so it is the missing "settings"
        // that fails here.
        QVERIFY_THROWS_EXCEPTION(JsonError, TraktConfig::fromJson(parseJson(R"({"token": {"access_token": "a",
            "refresh_token": "r"}})")));
        QVERIFY_THROWS_EXCEPTION(JsonError, TraktSettings::fromJson(parseJson(R"({"user": null})")));
    }

    // One record type serves films and episodes. The parts that do not apply stay unset and are
    // written as null, so the written keys are the same for both kinds.
    void traktHistory()
    {
        const TraktHistory film = TraktHistory::fromJson(parseJson(R"({"id": 1, "type": "movie",
            "movie": {"title": "Heat", "year": 1995, "ids": {"trakt": 1, "imdb": "tt0113277", "tmdb": 949}}})"));
        QVERIFY(film.movie && !film.show && !film.episode);
        QCOMPARE(film.movie->ids.tmdb, std::optional<qint64>(949));
        QVERIFY(!film.movie->ids.tvdb);
        // The id and the year from the input are not kept. A film carries season and number as
        // null because films, shows and episodes share one data record.
        QCOMPARE(json::dump(film.toJson()),
                 QByteArray(R"({"type":"movie","show":null,"episode":null,"movie":{"title":"Heat","ids":)"
                            R"({"trakt":1,"imdb":"tt0113277","tvdb":null,"tmdb":949},"season":null,"number":null}})"));

        // An explicit null for "movie" counts as absent, an empty ids object is accepted, and an
        // episode without a title gets a null QString.
        const TraktHistory episode = TraktHistory::fromJson(parseJson(R"({"type": "episode",
            "show": {"title": "S", "ids": {"tvdb": 81189}}, "episode": {"season": 2, "number": 5, "ids": {}},
            "movie": null})"));
        QVERIFY(episode.show && episode.episode && !episode.movie);
        QCOMPARE(episode.episode->season, std::optional<qint64>(2));
        QCOMPARE(episode.episode->title, QString());

        // A null movie was accepted above, so the missing "type" is what fails. In the next line
        // it is the missing "ids", since a title may be left out but ids may not.
        QVERIFY_THROWS_EXCEPTION(JsonError, TraktHistory::fromJson(parseJson(R"({"movie": null})")));
        QVERIFY_THROWS_EXCEPTION(JsonError, TraktData::fromJson(parseJson(R"({"title": "no ids"})")));
    }
};

// Starts a QCoreApplication, so no display is needed. The moc include that follows is required
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestAccountRecords)
#include "tst_account_records.moc"
