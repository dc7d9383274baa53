// Saved servers, their alternative addresses and the library view records they carry.

#include <QFloat16>   // QCOMPARE of two Json values weighs QTest's qfloat16 overload, which needs the whole type
#include <QTest>

#include "generated/l10n.h"
#include "models/local/emby_server.h"
#include "models/local/emby_server_public_info.h"
#include "utils/json.h"

namespace {

// Login result shared by the test servers. Its user id "user-1" and token "tok" are the values
// that loginIsDecodedFromItsText expects back.
const char *kLogin = R"({"User": {"Name": "ann", "Id": "user-1", "PrimaryImageTag": "av"}, "AccessToken": "tok"})";

// Returns a fresh set of fields, so a test can change its own copy before building a server.
// Fields not named here keep their defaults; several tests rely on that, for example on there
// being no last watched date.
EmbyServer::Fields baseFields()
{
    EmbyServer::Fields f;
    // serverAddress puts this id into its set of settled servers, so the two numbers must stay the
    // same.
    f.id = 7;
    f.displayName = QStringLiteral("Home");
    f.serverName = QStringLiteral("Emby at home");
    f.serverUrl = QStringLiteral("http://127.0.0.1:8096");
    f.username = QStringLiteral("ann");
    f.password = QStringLiteral("pw");
    f.authenticateJson = QString::fromUtf8(kLogin);
    f.orderIndex = 1;
    f.avatarTag = QStringLiteral("av");
    // The second address has no name, so the written form also covers a name that is null. The ids
    // r1 and r2 are what a selected routing refers to.
    f.serverRoutingList = {{QStringLiteral("r1"), QStringLiteral("http://127.0.0.1:18096"), QStringLiteral("LAN")},
                           {QStringLiteral("r2"), QStringLiteral("http://[::1]:8096"), std::nullopt}};
    return f;
}

// A server with every field holding something other than its default.
EmbyServer fullServer()
{
    // The differing values are what make the copy and round-trip tests meaningful: a field dropped
    // on the way would fall back to its default and break equality.
    EmbyServer::Fields f = baseFields();
    f.hideUsername = true;
    f.iconUrl = QStringLiteral("http://127.0.0.1/icon.png");
    f.hideLibraryList = {QStringLiteral("lib-2")};
    f.libraryOrderIndexList = {QStringLiteral("lib-3"), QStringLiteral("lib-1")};
    f.viewSortList = {ViewSortData{QStringLiteral("lib-1"),
                                   TabMap<SortData>{{ViewTab::all, {SortBy::sortName, SortOrder::ascending}}}}};
    Item genre;
    genre.name = QStringLiteral("Drama");
    genre.id = QStringLiteral("g1");
    ViewFilterData filter;
    filter.id = QStringLiteral("lib-1");
    filter.playState = ViewFilterPlayState::isUnplayed;
    filter.isFavorite = true;
    filter.genres = {genre};
    f.viewFilterList = {filter};
    f.selectedServerRoutingId = QStringLiteral("r2");
    f.hideFederated = true;
    f.isJellyfin = true;
    // The last argument asks for local time. The 250000 microseconds come back as ".250" in
    // jsonForm and are cut off in the whole seconds of columns.
    f.lastWatchedDate = DateTime::fromFields(2024, 5, 1, 21, 30, 15, 250000, false);
    f.mainRoutingName = QStringLiteral("WAN");
    // A server is active unless told otherwise, so false is the value that shows whether this
    // field is carried along.
    f.isActive = false;
    f.isPrivate = true;
    f.remark = QStringLiteral("the living-room box");
    f.viewCoverTypeList = {ViewCoverTypeData{QStringLiteral("lib-1"), TabMap<ViewCoverType>{{ViewTab::genre, ViewCoverType::backdrop}}}};
    f.strmDirectLinkPlay = true;
    f.enableFailover = true;
    return EmbyServer(f);
}

// Collects the keys in the order the object holds them, so that a comparison checks the order of
// writing as well as the names.
QStringList serverKeysOf(const Json &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}

// Builds a local time on a full minute. The result of fromFields is used without a check, so the
// arguments must form a real date.
DateTime local(int y, int mo, int d, int h, int mi)
{
    return *DateTime::fromFields(y, mo, d, h, mi, 0, 0, false);
}

}   // namespace

// lastWatchedText_data has columns of this type, and QTest hands their values over through Qt's
// metatype system.
Q_DECLARE_METATYPE(DateTime)

class TestServerRecords : public QObject
{
    Q_OBJECT

private slots:
    // The expected texts, such as "Watched today", are English, so that language has to be loaded
    // before any test runs.
    void initTestCase() { S::load(Locale::english()); }

    // The login is stored as a text inside the server. If that text cannot be decoded, or decodes
    // to another form, the server still exists and simply has an empty user id and token; no
    // exception reaches the caller.
    void loginIsDecodedFromItsText_data()
    {
        QTest::addColumn<QString>("authenticateJson");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("token");
        QTest::newRow("login result") << QString::fromUtf8(kLogin) << "user-1"
                                      << "tok";
        QTest::newRow("empty object") << "{}"
                                      << ""
                                      << "";
        QTest::newRow("not JSON") << "not json at all"
                                  << ""
                                  << "";
        // This is valid JSON, but User is a text where an object is needed, so decoding fails at a
        // later step than in the row above.
        QTest::newRow("JSON of another form") << R"({"User": "ann"})"
                                              << ""
                                              << "";
        QTest::newRow("array") << "[1]"
                               << ""
                               << "";
    }
    void loginIsDecodedFromItsText()
    {
        QFETCH(QString, authenticateJson);
        QFETCH(QString, userId);
        QFETCH(QString, token);
        EmbyServer::Fields f = baseFields();
        f.authenticateJson = authenticateJson;
        const EmbyServer server(f);
        QCOMPARE(server.getUserId(), userId);
        QCOMPARE(server.authenticate().accessToken, token);
        // A copy decodes its own login.
        const EmbyServer copy = EmbyServer(baseFields()).copyWith({.authenticateJson = authenticateJson});
        // The server that was copied would answer "user-1". The four rows that expect an empty id
        // would fail if the copy kept a login decoded for the original.
        QCOMPARE(copy.getUserId(), userId);
    }

    // Without failover the selected address is used at once. With failover the main address is
    // used until the server counts as settled, and the selected one after that.
    void serverAddress_data()
    {
        QTest::addColumn<bool>("failover");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("settled");
        QTest::addColumn<QString>("expected");
        QTest::newRow("main address selected") << false << "" << false << "http://127.0.0.1:8096";
        QTest::newRow("alternative selected") << false << "r2" << false << "http://[::1]:8096";
        // No routing has the id r9, so the lookup finds nothing and the main address is used
        // instead.
        QTest::newRow("selected address is gone") << false << "r9" << false << "http://127.0.0.1:8096";
        // The same selection as two rows above, but failover is on and not settled, so r2 is held
        // back for now.
        QTest::newRow("failover not yet settled") << true << "r2" << false << "http://127.0.0.1:8096";
        QTest::newRow("failover settled") << true << "r2" << true << "http://[::1]:8096";
        QTest::newRow("failover settled on main") << true << "" << true << "http://127.0.0.1:8096";
    }
    void serverAddress()
    {
        QFETCH(bool, failover);
        QFETCH(QString, selected);
        QFETCH(bool, settled);
        QFETCH(QString, expected);
        EmbyServer::Fields f = baseFields();
        f.enableFailover = failover;
        f.selectedServerRoutingId = selected;
        const EmbyServer server(f);
        // Holds the ids of servers whose failover is settled. The 3 belongs to some other server,
        // so a set that merely isn't empty must not count; 7 is the id from baseFields.
        QSet<qint64> finished = {3};
        if (settled)
            finished.insert(7);
        QCOMPARE(server.getServerUrl(finished), expected);
    }

    void lastWatchedText_data()
    {
        QTest::addColumn<DateTime>("watched");
        QTest::addColumn<DateTime>("now");
        QTest::addColumn<QString>("text");
        // Almost 24 hours lie between the two times, but the date is the same, so the answer is
        // today.
        QTest::newRow("same day") << local(2024, 5, 10, 0, 5) << local(2024, 5, 10, 23, 59) << "Watched today";
        // Just two minutes apart, but midnight lies between them, so this is already yesterday.
        QTest::newRow("23:59 yesterday at 00:01")
            << local(2024, 5, 9, 23, 59) << local(2024, 5, 10, 0, 1) << "Watched yesterday";
        // From 23:00 on the 7th to 01:00 on the 10th is 50 hours, or two full spans of 24 hours.
        // Counting dates gives three, and that is the expected number.
        QTest::newRow("three calendar days") << local(2024, 5, 7, 23, 0) << local(2024, 5, 10, 1, 0)
                                             << "Watched 3 days ago";
        QTest::newRow("across a year") << local(2023, 12, 31, 12, 0) << local(2024, 1, 2, 12, 0)
                                       << "Watched 2 days ago";
        // The date must be turned back to local time before its day is taken. One hour west of
        // UTC, for example, 23:59 on the 9th is 00:59 on the 10th in UTC, and comparing UTC dates
        // would answer today.
        QTest::newRow("a UTC date is taken in local time")
            << local(2024, 5, 9, 23, 59).toUtc() << local(2024, 5, 10, 0, 1) << "Watched yesterday";
    }
    // The current time is passed in, which keeps the result independent of the clock of the
    // machine running the test.
    void lastWatchedText()
    {
        QFETCH(DateTime, watched);
        QFETCH(DateTime, now);
        QFETCH(QString, text);
        const EmbyServer server = EmbyServer(baseFields()).copyWith({.lastWatchedDate = watched});
        QCOMPARE(server.getLastWatchedDateString(S::current(), now), std::optional<QString>(text));
        // A server that was never watched gives none, not an empty text.
        QVERIFY(!EmbyServer(baseFields()).getLastWatchedDateString(S::current(), now));
    }

    void lastWatchedTextAcrossClockChange()
    {
        // Calendar days, not 24-hour spans: a night with a clock change still makes one day.
        qputenv("TZ", "Europe/Berlin");
        // The C library keeps the zone it has read, so it must be told to read TZ again before the
        // dates below are built.
        tzset();
        // In Berlin, 31 March 2024 lasts 23 hours. Dividing the span between the two midnights by
        // 24 hours would give 0 and so "today"; counting dates gives 1.
        const EmbyServer server =
            EmbyServer(baseFields()).copyWith({.lastWatchedDate = local(2024, 3, 31, 12, 0)});
        QCOMPARE(server.getLastWatchedDateString(S::current(), local(2024, 4, 1, 9, 0)),
                 std::optional<QString>(QStringLiteral("Watched yesterday")));
        // Later tests in this process also build local times, so the Berlin zone must not stay in
        // force. Removing the variable has no sure effect until tzset() runs again.
        qunsetenv("TZ");
        tzset();
    }

    // Each argument of copyWith is optional: none means that the old value stays. A copy therefore
    // has no way to set a field back to none, but it can set it to an empty text.
    void copyWithKeepsWhatIsNotGiven()
    {
        const EmbyServer server = fullServer();
        QCOMPARE(server.copyWith({}), server);
        // None keeps; the empty text sets; 0 sets.
        QCOMPARE(server.copyWith({.iconUrl = std::nullopt}).iconUrl(), server.iconUrl());
        QCOMPARE(server.copyWith({.iconUrl = QString()}).iconUrl(), std::optional<QString>(QString()));
        // fullServer has an order index of 1, so 0 shows that a value which counts as false in C++
        // is still taken over.
        QCOMPARE(server.copyWith({.orderIndex = 0}).orderIndex(), qint64(0));
        const EmbyServer renamed = server.copyWith({.displayName = QStringLiteral("Cabin"), .isActive = true});
        QCOMPARE(renamed.displayName(), std::optional<QString>(QStringLiteral("Cabin")));
        QVERIFY(renamed.isActive());
        // Never changed by a copy.
        QCOMPARE(renamed.id(), server.id());
        // These three have no effect from the arguments given here. fullServer sets each of them
        // to true, so a copy that fell back to defaults would be caught.
        QCOMPARE(renamed.hideUsername(), server.hideUsername());
        QCOMPARE(renamed.hideFederated(), server.hideFederated());
        QCOMPARE(renamed.isPrivate(), server.isPrivate());
        QVERIFY(!(renamed == server));
    }

    // Two servers are equal when their contents are, including the records inside their lists.
    // Hashes have to follow the same rule.
    void equalityComparesListsByValue()
    {
        const EmbyServer a = fullServer();
        // Goes through real JSON text and not just the Json value, so that b shares no list or
        // record with a.
        const EmbyServer b = EmbyServer::fromJson(json::parse(json::dump(a.toJson())));
        QCOMPARE(b, a);
        QCOMPARE(qHash(b), qHash(a));

        // A view record read again is the same choice.
        const EmbyServer c = a.copyWith({.viewSortList = EmbyServer::viewSortListFromText(
                                             EmbyServer::viewSortListToText(a.viewSortList()))});
        // The sort list went through its column text and back. If records were compared by
        // identity, this copy would count as a changed server.
        QCOMPARE(c, a);
        QCOMPARE(qHash(c), qHash(a));

        QList<ServerRouting> routes = a.serverRoutingList();
        // One changed name inside a list element must be enough to make the servers differ.
        routes[1].name = QStringLiteral("v6");
        QVERIFY(!(a.copyWith({.serverRoutingList = routes}) == a));
        QList<ViewFilterData> filters = a.viewFilterList();
        // This goes one level deeper: a genre within a filter within the list. Comparing filters
        // by id alone would miss the change.
        filters[0].genres[0].name = QStringLiteral("Crime");
        QVERIFY(!(a.copyWith({.viewFilterList = filters}) == a));
    }

    // Pins down the written form, including key names and order, since data saved in this form has
    // to be readable again.
    void jsonForm()
    {
        const EmbyServer server = fullServer();
        const Json written = server.toJson();
        QCOMPARE(serverKeysOf(written),
                 QStringList({"id", "displayName", "serverName", "serverUrl", "username", "password",
                              "authenticateJson", "orderIndex", "hideUsername", "iconUrl", "hideLibraryList",
                              "libraryOrderIndexList", "avatarTag", "viewSortList", "viewFilterList",
                              "selectedServerRoutingId", "serverRoutingList", "hideFederated", "isJellyfin",
                              "lastWatchedDate", "mainRoutingName", "isActive", "isPrivate", "remark",
                              "viewCoverTypeList", "strmDirectLinkPlay", "enableFailover"}));
        // Local time without a zone.
        QCOMPARE(written["lastWatchedDate"], Json("2024-05-01T21:30:15.250"));
        // A routing without a name keeps the key and writes null, so both elements have the same
        // three keys.
        QCOMPARE(json::dump(written["serverRoutingList"]),
                 QByteArray("[{\"id\":\"r1\",\"url\":\"http://127.0.0.1:18096\",\"name\":\"LAN\"},"
                            "{\"id\":\"r2\",\"url\":\"http://[::1]:8096\",\"name\":null}]"));
        // The tabs become the keys of an object, and the tab, sort key and order are written as
        // names and not as numbers.
        QCOMPARE(json::dump(written["viewSortList"]),
                 QByteArray(R"([{"id":"lib-1","sortData":{"all":{"sortBy":"sortName","sortOrder":"ascending"}}}])"));
        QCOMPARE(json::dump(written["viewCoverTypeList"]),
                 QByteArray(R"([{"id":"lib-1","coverTypeData":{"genre":"backdrop"}}])"));
        // The filter in fullServer leaves tags, years, studios and ratings unset, yet their keys
        // are written as well.
        QCOMPARE(serverKeysOf(written["viewFilterList"][0]),
                 QStringList({"id", "playState", "isFavorite", "genres", "tags", "years", "studios",
                              "officialRatings"}));
        // A genre is a full Item: just its name and id were set, but the record is written with 57
        // keys.
        QCOMPARE(written["viewFilterList"][0]["genres"][0].size(), size_t(57));
        QCOMPARE(EmbyServer::fromJson(written), server);

        // Optional values that are none stay in the object as null; their keys are not left out.
        const Json minimal = EmbyServer(baseFields()).copyWith({}).toJson();
        QVERIFY(minimal["lastWatchedDate"].is_null());
        QVERIFY(minimal["iconUrl"].is_null());
    }

    // Six keys must be present: the five in the shared text below and orderIndex, which each row
    // adds or leaves out. Other keys may be missing, but if given they must have the right form.
    void jsonReading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("reads");
        const QByteArray required = R"("serverName":"s","serverUrl":"127.0.0.1:8096","username":"u",)"
                                    R"("password":"p","authenticateJson":"{}")";
        // A whole number written with a decimal point is accepted: 2.0 is read as the order index
        // 2.
        QTest::newRow("required keys only") << "{" + required + R"(,"orderIndex":2.0})" << true;
        QTest::newRow("orderIndex missing") << "{" + required + "}" << false;
        QTest::newRow("password missing")
            << QByteArray(R"({"serverName":"s","serverUrl":"u","username":"u","authenticateJson":"{}",)"
                          R"("orderIndex":0})")
            << false;
        // For a required key, null fails just as a missing key does.
        QTest::newRow("password null")
            << QByteArray(R"({"serverName":"s","serverUrl":"u","username":"u","password":null,)"
                          R"("authenticateJson":"{}","orderIndex":0})")
            << false;
        // Numbers are not taken for truth values, although the database columns store them as 0
        // and 1.
        QTest::newRow("truth value as number") << "{" + required + R"(,"orderIndex":0,"isJellyfin":1})" << false;
        QTest::newRow("date not ISO") << "{" + required + R"(,"orderIndex":0,"lastWatchedDate":"May 1"})" << false;
        // A bad element in a list fails the whole server here. The readers for column texts behave
        // differently and give an empty list.
        QTest::newRow("routing without url")
            << "{" + required + R"(,"orderIndex":0,"serverRoutingList":[{"id":"r"}]})" << false;
        QTest::newRow("sort record with unknown tab")
            << "{" + required + R"(,"orderIndex":0,"viewSortList":[{"id":"l","sortData":{"movies":{}}}]})" << false;
    }
    void jsonReading()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, reads);
        // Rows that must fail end here, because the checks below need a server that was read.
        if (!reads) {
            QVERIFY_THROWS_EXCEPTION(JsonError, EmbyServer::fromJson(json::parse(text)));
            return;
        }
        const EmbyServer server = EmbyServer::fromJson(json::parse(text));
        QCOMPARE(server.orderIndex(), qint64(2));
        // The row gives none of the keys checked from here on, so these are the defaults for
        // missing ones: active is true, Jellyfin is false, the date and id are none, and the
        // routings are empty.
        QVERIFY(server.isActive());
        QVERIFY(!server.isJellyfin());
        QVERIFY(!server.lastWatchedDate());
        QVERIFY(!server.id());
        QVERIFY(server.serverRoutingList().isEmpty());
    }

    // A date with a zone is converted to local time and still names the same moment. Ignoring the
    // "Z" would shift it by the local offset: at two hours east of UTC, 10:00Z has to become
    // 12:00.
    void zonedDateIsHonoured()
    {
        const QByteArray text = R"({"serverName":"s","serverUrl":"u","username":"u","password":"p",)"
                                R"("authenticateJson":"{}","orderIndex":0,"lastWatchedDate":"2024-05-01T10:00:00Z"})";
        const EmbyServer server = EmbyServer::fromJson(json::parse(text));
        QVERIFY(!server.lastWatchedDate()->isUtc());
        QCOMPARE(server.lastWatchedDate()->microsecondsSinceEpoch(),
                 DateTime::parse(u"2024-05-01T10:00:00Z")->microsecondsSinceEpoch());
    }

    // Checks the database form of a server. It uses other names than the JSON form and a slightly
    // different order: authenticate_json comes before username and password.
    void columns()
    {
        const EmbyServer server = fullServer();
        const auto columns = server.toColumns();
        QStringList names;
        for (const auto &c : columns)
            names.append(c.first);
        QCOMPARE(names, QStringList({"id", "display_name", "server_name", "server_url", "authenticate_json", "username", "password", "order_index", "hide_username", "icon_url", "hide_library_list", "library_order_index_list", "avatar_tag", "view_sort_list", "view_filter_list", "selected_server_routing_id", "server_routing_list", "hide_federated", "is_jellyfin", "last_watched_date", "main_routing_name", "is_active", "is_private", "remark", "view_cover_type_list", "strm_direct_link_play", "enable_failover"}));
        // Finds a column by name. A missing column gives the text "<absent>", which keeps it apart
        // from a column that is present with a null value; the checks on the new record below
        // depend on that. Both returns must be a QVariant for the lambda's return type to be
        // deduced.
        auto value = [&](const EmbyServer &s, const QString &name) {
            for (const auto &c : s.toColumns()) {
                if (c.first == name)
                    return c.second;
            }
            return QVariant(QStringLiteral("<absent>"));
        };
        // Truth values are stored as the integers 1 and 0.
        QCOMPARE(value(server, "hide_username"), QVariant(1));
        QCOMPARE(value(server, "is_active"), QVariant(0));
        // A list is stored as JSON text in a single column; stringListFromText is the reader for
        // this form.
        QCOMPARE(value(server, "hide_library_list"), QVariant(QStringLiteral("[\"lib-2\"]")));
        // The column holds whole seconds since the epoch, so the quarter second set in fullServer
        // is dropped, whereas the JSON form keeps it.
        QCOMPARE(value(server, "last_watched_date").toLongLong(),
                 server.lastWatchedDate()->microsecondsSinceEpoch() / 1000000);

        // A new record lets the database choose its id; an unnamed one keeps the stored name.
        EmbyServer::Fields f = baseFields();
        f.id.reset();
        f.displayName.reset();
        const EmbyServer fresh(f);
        QCOMPARE(value(fresh, "id"), QVariant(QStringLiteral("<absent>")));
        QCOMPARE(value(fresh, "display_name"), QVariant(QStringLiteral("<absent>")));
        // These are written even when none.
        QVERIFY(value(fresh, "icon_url").isNull());
        QVERIFY(value(fresh, "last_watched_date").isNull());
        // A full server has 27 columns. Leaving out id and display_name makes 25, which shows that
        // no other column disappears when its value is none.
        QCOMPARE(fresh.toColumns().size(), 25);
    }

    // A list column that cannot be read counts as an empty list, so one damaged text does not stop
    // the server from loading. fromJson is strict about the same records and throws.
    void listColumnsThatDoNotDecodeAreEmpty_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << "[oops";
        QTest::newRow("an object") << "{}";
        // The outer form is right here, but a number is neither a text nor a record, so the five
        // readers reject this one too.
        QTest::newRow("elements of another form") << "[1, 2]";
    }
    void listColumnsThatDoNotDecodeAreEmpty()
    {
        QFETCH(QString, text);
        QVERIFY(EmbyServer::stringListFromText(text).isEmpty());
        QVERIFY(EmbyServer::viewSortListFromText(text).isEmpty());
        QVERIFY(EmbyServer::viewFilterListFromText(text).isEmpty());
        QVERIFY(EmbyServer::serverRoutingListFromText(text).isEmpty());
        QVERIFY(EmbyServer::viewCoverTypeListFromText(text).isEmpty());
    }

    void viewRecords()
    {
        // An empty sort map is accepted, while a missing one fails, as viewRecordFailures shows.
        const ViewSortData empty = ViewSortData::fromJson(json::parse(R"({"id": "l", "sortData": {}})"));
        QVERIFY(empty.sortData.isEmpty());

        // A filter needs no key at all, not even its id; an object without keys reads as a filter
        // that restricts nothing.
        const ViewFilterData filter = ViewFilterData::fromJson(json::parse("{}"));
        QCOMPARE(filter.id, QString());
        QCOMPARE(filter.playState, ViewFilterPlayState::all);
        QVERIFY(!filter.isFavorite);
        QVERIFY(filter.genres.isEmpty() && filter.tags.isEmpty() && filter.years.isEmpty()
                && filter.studios.isEmpty() && filter.officialRatings.isEmpty());

        // Storing a sort for another tab keeps the first tab and the record's place.
        const ViewSortData stored{QStringLiteral("lib"), TabMap<SortData>{{ViewTab::all, SortData{}}}};
        // with() returns a new map and copyWith() a new record, so stored itself stays as it was.
        // The new tab is added at the end.
        const ViewSortData changed =
            stored.copyWith(stored.sortData.with(ViewTab::genre, {SortBy::random, SortOrder::ascending}));
        QCOMPARE(changed.sortData.size(), 2);
        QCOMPARE(changed.sortData.entries().at(0).first, ViewTab::all);
        QCOMPARE(changed.sortData.value(ViewTab::genre)->sortBy, SortBy::random);
        // The tab is already in the map, so its sort is replaced where it stands: "all" stays at
        // position 0 and does not move behind "genre".
        const ViewSortData replaced =
            changed.copyWith(changed.sortData.with(ViewTab::all, {SortBy::size, SortOrder::descending}));
        QCOMPARE(replaced.sortData.entries().at(0).first, ViewTab::all);
        QCOMPARE(replaced.sortData.value(ViewTab::all)->sortBy, SortBy::size);
        QCOMPARE(ViewSortData::fromJson(replaced.toJson()), replaced);
    }

    void viewRecordFailures_data()
    {
        QTest::addColumn<QByteArray>("text");
        // The three kinds of record share one table, and this number selects the reader that has
        // to reject the text.
        QTest::addColumn<int>("record");   // 0 sort, 1 cover, 2 filter
        QTest::newRow("tab that is not a tab") << QByteArray(R"({"id":"l","sortData":{"movies":)"
                                                             R"({"sortBy":"sortName","sortOrder":"ascending"}}})")
                                               << 0;
        QTest::newRow("sort without order") << QByteArray(R"({"id":"l","sortData":{"all":{"sortBy":"sortName"}}})")
                                            << 0;
        // Sort keys are read by their stored names, such as sortName, so "Name" is unknown and
        // fails rather than falling back to a default.
        QTest::newRow("unknown sort key") << QByteArray(R"({"id":"l","sortData":{"all":)"
                                                        R"({"sortBy":"Name","sortOrder":"ascending"}}})")
                                          << 0;
        QTest::newRow("sort without id") << QByteArray(R"({"sortData":{}})") << 0;
        QTest::newRow("sort map missing") << QByteArray(R"({"id":"l"})") << 0;
        QTest::newRow("unknown cover kind") << QByteArray(R"({"id":"l","coverTypeData":{"all":"thumb"}})") << 1;
        QTest::newRow("cover map is a list") << QByteArray(R"({"id":"l","coverTypeData":[]})") << 1;
        QTest::newRow("unknown play state") << QByteArray(R"({"playState":"watched"})") << 2;
        QTest::newRow("genre not an object") << QByteArray(R"({"genres":["Drama"]})") << 2;
        // The id of a filter may be missing, but if it is there it must be a text; the 3 is not
        // converted.
        QTest::newRow("id not a text") << QByteArray(R"({"id":3})") << 2;
    }
    void viewRecordFailures()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, record);
        // Parsing happens outside the checks below, so the JsonError they expect has to come from
        // the record's reader and not from broken JSON.
        const Json value = json::parse(text);
        if (record == 0)
            QVERIFY_THROWS_EXCEPTION(JsonError, ViewSortData::fromJson(value));
        else if (record == 1)
            QVERIFY_THROWS_EXCEPTION(JsonError, ViewCoverTypeData::fromJson(value));
        else
            QVERIFY_THROWS_EXCEPTION(JsonError, ViewFilterData::fromJson(value));
    }

    // A routing needs its id, while its name may be missing. After writing and reading, a missing
    // name is none again.
    void routingsAndPublicInfo()
    {
        const ServerRouting routing = ServerRouting::fromJson(json::parse(R"({"id":"r","url":"127.0.0.1:8097"})"));
        QVERIFY(!routing.name);
        QCOMPARE(ServerRouting::fromJson(routing.toJson()), routing);
        QVERIFY_THROWS_EXCEPTION(JsonError, ServerRouting::fromJson(json::parse(R"({"url":"x"})")));

        // copyWith takes just a latency and keeps the routing. Latency is part of equality, so 0
        // and -1 make two different values.
        const ServerRoutingData measuring{routing, 0};
        QCOMPARE(measuring.copyWith(120).latency, std::optional<qint64>(120));
        QCOMPARE(measuring.copyWith(120).serverRouting, routing);
        QVERIFY(!(measuring == measuring.copyWith(-1)));

        const EmbyServerPublicInfo info =
            EmbyServerPublicInfo::fromJson(json::parse(R"({"ServerName":"Jelly","Version":"10.8.13","Id":"x"})"));
        QCOMPARE(info.version, QStringLiteral("10.8.13"));
        // The Id in the input has no field here, so it is ignored on reading and does not come
        // back on writing.
        QCOMPARE(json::dump(info.toJson()), QByteArray(R"({"ServerName":"Jelly","Version":"10.8.13"})"));
        // A missing server name is no error and reads as an empty text.
        QCOMPARE(EmbyServerPublicInfo::fromJson(json::parse("{}")).serverName, QString());
    }
};

// These tests need no window, so the main() made here runs without a display. The moc output must
// follow because the Q_OBJECT class lives in this .cpp file.
QTEST_GUILESS_MAIN(TestServerRecords)
#include "tst_server_records.moc"
