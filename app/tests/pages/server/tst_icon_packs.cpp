// Icon packs and custom icons: the preference texts (unreadable gives empty), HEAD deciding icon or
// pack, a pack keeping the address it came from, the add dialog closing after a pack failure but
// staying after a HEAD failure, tab deletion, and a refresh that finds its pack by address when
// another pack was deleted meanwhile.

#include <QSignalSpy>
#include <QTest>

#include "server_test_support.h"
#include "common/global/storage_util.h"
#include "common/network/error_toast.h"
#include "fakehttpserver.h"
#include "l10n/locale.h"
#include "pages/server/icon_pack_cubit.h"
#include "s.h"

using namespace server_test;

// Runs IconPackCubit against a local HTTP server and the preference storage of the test
// environment. A test seeds the stored texts first and then creates a cubit, whose init() loads
// them; later changes are checked both in the cubit's state and, where saving matters, in the
// stored text. Adding and refreshing finish asynchronously, so those tests wait for addFinished or
// refreshed, while tab deletion is checked straight after the call. Both preferences are reset
// before each test and data row, so no case sees another's packs or icons.
class TestIconPacks : public QObject
{
    Q_OBJECT

private:
    Environment _env;
    FakeHttpServer _http;

    // Usable only once the server listens, since the base address includes the port it was given.
    QString at(const char *path) const { return _http.baseUrl().toString() + QString::fromLatin1(path); }

    // A failing QVERIFY here leaves only this helper: the failure is recorded, but the calling
    // test runs on.
    void put(const char *key, const QString &text) { QVERIFY(run(StorageUtil::putString(QString::fromLatin1(key), text)).ok()); }
    QString stored(const char *key) { return run(StorageUtil::getString(QString::fromLatin1(key))).value->value_or(QString()); }

private slots:
    void initTestCase()
    {
        // The English texts have to be loaded because tabDeletion compares the tab title "Custom
        // Icons" literally.
        S::load(Locale::english());
        QVERIFY(_env.setUp());
        QVERIFY(_http.listen());
        _http.setDefaultResponse(FakeResponse::notFound());
        _http.on("HEAD", "/icon.png", FakeResponse::of(200).withHeader("Content-Type", "image/png"));
        _http.on("HEAD", "/a.json", FakeResponse::of(200).withHeader("Content-Type", "application/json"));
        // The document names a url different from the one it is served at, which lets addByHead
        // tell which of the two the pack keeps.
        _http.on("GET", "/a.json", FakeResponse::json("{\"url\":\"http:/"
                                                      "/elsewhere.invalid/x.json\",\"name\":\"A\"}"));
        _http.on("HEAD", "/broken.json", FakeResponse::of(200).withHeader("Content-Type", "application/json"));
        // A HEAD answer carries no body.
        _http.on("HEAD", "/missing", FakeResponse::of(404));
        // Valid JSON whose name is a number. HEAD already announced JSON, so the pack route is
        // taken and the failure comes only after the GET.
        _http.on("GET", "/broken.json", FakeResponse::json(R"({"name":7})"));
    }

    void init()
    {
        put(IconPackCubit::iconPacksKey, QString());
        put(IconPackCubit::customIconsKey, QString());
    }

    // The last two rows are valid JSON: one has arrays with elements of the wrong type, which are
    // dropped, the other has no array at the top level. Both count as nothing stored, just like
    // text that does not parse.
    void preferences_data()
    {
        QTest::addColumn<QString>("packs");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<int>("packCount");
        QTest::addColumn<int>("customCount");
        QTest::newRow("readable") << R"([{"url":"u","name":"A"}])"
                                  << R"(["x","y"])" << 1 << 2;
        QTest::newRow("not json") << "{oops"
                                  << "nope" << 0 << 0;
        QTest::newRow("wrong types") << R"([{"name":5}])"
                                     << R"([1])" << 0 << 0;
        QTest::newRow("not arrays") << R"({"a":1})"
                                    << R"("x")" << 0 << 0;
    }
    void preferences()
    {
        QFETCH(QString, packs);
        QFETCH(QString, custom);
        QFETCH(int, packCount);
        QFETCH(int, customCount);
        put(IconPackCubit::iconPacksKey, packs);
        put(IconPackCubit::customIconsKey, custom);
        IconPackCubit cubit;
        runVoid(cubit.init());
        QCOMPARE(cubit.state().iconPacks.size(), packCount);
        QCOMPARE(cubit.state().customIcons.size(), customCount);
    }

    // "closes" is the value expected in addFinished. The two failing rows both add nothing and
    // show one toast, so only this value tells a failed pack from a failed HEAD.
    void addByHead_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("customs");
        QTest::addColumn<int>("packs");
        QTest::addColumn<int>("toasts");
        QTest::newRow("image: custom icon") << "/icon.png" << true << 1 << 0 << 0;
        QTest::newRow("json: pack") << "/a.json" << true << 0 << 1 << 0;
        QTest::newRow("unreadable pack: closes, toast") << "/broken.json" << true << 0 << 0 << 1;
        QTest::newRow("HEAD fails: stays, toast") << "/missing" << false << 0 << 0 << 1;
    }
    void addByHead()
    {
        QFETCH(QString, path);
        QFETCH(bool, closes);
        QFETCH(int, customs);
        QFETCH(int, packs);
        QFETCH(int, toasts);
        IconPackCubit cubit;
        runVoid(cubit.init());
        // Both spies are attached before the address is submitted, so that no signal can be
        // missed.
        QSignalSpy finished(&cubit, &IconPackCubit::addFinished);
        QSignalSpy toastSpy(&ToastUtil::instance(), &ToastUtil::toastRequested);
        cubit.submitAddress(_http.baseUrl().toString() + path);
        // The busy state must be set by the time submitAddress returns, before any answer can have
        // been handled, and be cleared again once addFinished has been received.
        QVERIFY(cubit.adding());
        QVERIFY(finished.wait(5000));
        QVERIFY(!cubit.adding());
        QCOMPARE(finished.at(0).at(0).toBool(), closes);
        QCOMPARE(cubit.state().customIcons.size(), customs);
        QCOMPARE(cubit.state().iconPacks.size(), packs);
        QCOMPARE(toastSpy.size(), toasts);
        if (packs) {
            // The address it came from, not the one the document names.
            QCOMPARE(cubit.state().iconPacks.first().url, at("/a.json"));
            // With no custom icons there is no tab for them, so the pack's name is the only title.
            QCOMPARE(cubit.tabs(), QStringList{QStringLiteral("A")});
            // Polled because the save may complete after addFinished. Only the start is compared,
            // as more fields can follow the name.
            QTRY_VERIFY(stored(IconPackCubit::iconPacksKey).startsWith(QStringLiteral(R"([{"url":")") + at("/a.json") + QStringLiteral(R"(","name":"A")")));
        }
        if (customs)
            QTRY_COMPARE(stored(IconPackCubit::customIconsKey), QStringLiteral(R"([")") + at("/icon.png") + QStringLiteral(R"("])"));
    }

    void refreshWhileDeleting()
    {
        // The 200 ms delay keeps the fetch open while a tab is deleted. The new name B2 shows that
        // the fetched document was used, and its missing url that the address comes from the
        // stored pack.
        _http.on("GET", "/b.json", FakeResponse::json(R"({"name":"B2","icons":[{"name":"n","url":"i"}]})").withDelay(200));
        put(IconPackCubit::iconPacksKey,
            QStringLiteral(R"([{"url":"%1","name":"A"},{"url":"%2","name":"B"}])").arg(at("/a.json"), at("/b.json")));
        IconPackCubit cubit;
        runVoid(cubit.init());
        QSignalSpy refreshed(&cubit, &IconPackCubit::refreshed);
        // Without custom icons, tab 0 is A and tab 1 is B. Deleting A moves B to index 0 during
        // the fetch, so a result filed under the old index 1 would miss it.
        cubit.refreshTab(1);   // B
        cubit.deleteTab(0);    // A, while B is being fetched
        QVERIFY(refreshed.wait(5000));
        QVERIFY(refreshed.at(0).at(0).toBool());
        QCOMPARE(cubit.state().iconPacks.size(), 1);
        QCOMPARE(cubit.state().iconPacks.first().name, QStringLiteral("B2"));
        QCOMPARE(cubit.state().iconPacks.first().url, at("/b.json"));
        QCOMPARE(cubit.state().iconPacks.first().icons.size(), 1);
        // Reads the stored text back through the cubit's own parser, to show that the deletion
        // reached storage as well.
        QTRY_COMPARE(IconPackCubit::parseIconPacks(stored(IconPackCubit::iconPacksKey)).size(), 1);

        // Refreshing a pack deleted meanwhile does not bring it back.
        cubit.refreshTab(0);
        // B2, now at index 0, is removed while its own delayed fetch is running. The refresh must
        // still report its end, this time with false, or the wait below would time out.
        cubit.deleteTab(0);
        QVERIFY(refreshed.wait(5000));
        // The spy has kept the first refresh at index 0, so this one is at index 1.
        QVERIFY(!refreshed.at(1).at(0).toBool());
        QVERIFY(cubit.state().iconPacks.isEmpty());
        QVERIFY(cubit.isEmpty());
    }

    // The number is a tab index, not a pack index: the custom icons hold tab 0, which puts A at 1
    // and B at 2.
    void tabDeletion_data()
    {
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("delete A with B selected") << 1 << QStringList{"Custom Icons", "B"};
        QTest::newRow("delete the selected B") << 2 << QStringList{"Custom Icons", "A"};
        QTest::newRow("delete the custom tab") << 0 << QStringList{"A", "B"};
    }
    void tabDeletion()
    {
        QFETCH(int, deleted);
        QFETCH(QStringList, left);
        put(IconPackCubit::iconPacksKey, QStringLiteral(R"([{"url":"a","name":"A"},{"url":"b","name":"B"}])"));
        put(IconPackCubit::customIconsKey, QStringLiteral(R"(["x"])"));
        IconPackCubit cubit;
        runVoid(cubit.init());
        // B is selected at index 2. Any deletion leaves two tabs, indexes 0 and 1, so the old
        // selection cannot simply be kept.
        cubit.setSelectedTab(2);
        cubit.deleteTab(deleted);
        QCOMPARE(cubit.tabs(), left);
        QCOMPARE(cubit.selectedTab(), 0);   // every case lands on the first tab
    }
};

// No window is needed, but the waits and network answers need the event loop of the core
// application this macro creates.
QTEST_GUILESS_MAIN(TestIconPacks)
#include "tst_icon_packs.moc"
