// The danmaku manager against a loopback server that plays the media server and the danmaku
// service: settings pushed to the page, the clock and visibility, loading runs with their default
// choice, remembered episodes, superseded runs, the manual search and local files.
#include "danmufixture.h"
#include "infobarhelper.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace danmutest;

// Data rows carry whole server answers, and QTest stores column values through the metatype
// system. The macro has to stand at global scope, ahead of the first addColumn<FakeResponse>().
Q_DECLARE_METATYPE(FakeResponse)

namespace {

// Writes each track as kind/state, with a star on the selected one, in list order. Kinds here are
// the track's own numbers: 0 off, 1 media server, 2 service. States are 1 loading, 2 success, 3
// failure. So "0/2* 1/1 2/1" reads: off is selected, both sources still load. The saved
// "lastDanmu" map counts differently: 0 service, 1 media server, 2 off.
QString describe(const QList<DanmuTrack> &tracks)
{
    QStringList parts;
    for (const DanmuTrack &t : tracks)
        parts.append(QStringLiteral("%1/%2%3").arg(int(t.type)).arg(int(t.state)).arg(t.selected ? "*" : ""));
    return parts.join(QLatin1Char(' '));
}

// An empty list counts as not loading, so a wait built on this ends at once when no run has listed
// its tracks.
bool anyLoading(const DanmuManager &m)
{
    for (const DanmuTrack &t : m.danmuTracks()) {
        if (t.state == DanmuTrackStateEnum::Loading)
            return true;
    }
    return false;
}

// Gives a copy of the first track of the kind. The media server can have one track per source, so
// for Emby this is the first source only. The copy doesn't follow the manager: ask again after
// each wait.
std::optional<DanmuTrack> trackOf(const DanmuManager &m, DanmuTrack::DanmuTrackType type)
{
    for (const DanmuTrack &t : m.danmuTracks()) {
        if (t.type == type)
            return t;
    }
    return std::nullopt;
}

// Nothing comes back when no track is starred, which includes the empty list before the first run.
// Callers check the optional before reading it.
std::optional<DanmuTrack> selectedTrack(const DanmuManager &m)
{
    for (const DanmuTrack &t : m.danmuTracks()) {
        if (t.selected)
            return t;
    }
    return std::nullopt;
}

// A file that can't be opened gives a marker text instead of empty bytes, so a missing file can't
// pass for an empty document in a comparison.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Keeps every thread of the global pool busy until released: work handed to the pool waits.
class PoolHold
{
public:
    // The thread count is read once, here. A change of the pool's maximum between this and
    // release() would leave the number of holders and the number of workers different.
    PoolHold()
        : _threads(QThreadPool::globalInstance()->maxThreadCount()) {}
    // A failing QVERIFY returns from the test at once and skips the explicit release(). Without
    // this call the pool's threads would stay blocked on the gate and starve whatever is queued
    // after them.
    ~PoolHold() { release(); }
    // Starts one job per worker. Each job reports itself in _started and then blocks on _gate. The
    // call returns true only when all of them run, say 8 permits for 8 workers, so from then on a
    // new job can only queue. False after 10 seconds means some worker was not taken.
    bool hold()
    {
        for (int i = 0; i < _threads; ++i) {
            QThreadPool::globalInstance()->start([this] {
                _started.release();
                _gate.acquire();
            });
        }
        return _started.tryAcquire(_threads, 10000);
    }
    // Opens the gate for the holders once. With 8 threads the first call hands out 8 - 0 permits
    // and the second 8 - 8 = 0, so the destructor may follow an explicit release.
    void release()
    {
        _gate.release(_threads - _released);
        _released = _threads;
    }

private:
    // Number of holder jobs, and so the permits that _started must collect and _gate must hand
    // out.
    int _threads;
    int _released = 0;
    QSemaphore _started;
    QSemaphore _gate;
};

}   // namespace

// QtTest runs the private slots in the order of declaration and feeds each from the slot of the
// same name ending in _data. init() and cleanup() run around every data row, so a row starts with
// its own folders, server, repository and counters and can't see what the row before it saved. The
// helpers stand in a plain private section, because a helper declared as a slot would be run as a
// test.
class TestDanmuManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void jsInitializedPushesSettingsInOrder();
    void displaySetters_data();
    void displaySetters();
    void clock_data();
    void clock();
    void visibility();

    void fullRun_data();
    void fullRun();
    void matchFileName_data();
    void matchFileName();
    void matchOutcomes_data();
    void matchOutcomes();
    void embyOutcomes_data();
    void embyOutcomes();
    void disabledOrWithoutAddresses();
    void rememberedSeasonEpisode();
    void rememberedChoiceUse_data();
    void rememberedChoiceUse();
    void retryLoadsTheHeldSourceAgain();
    void supersededRunDropsLateAnswers();

    void search_data();
    void search();
    void blankKeywordAndDefault();
    void details_data();
    void details();
    void manualChoice_data();
    void manualChoice();
    void secondChoiceWins();

    void conversionLeavesTheGuiThreadFree_data();
    void conversionLeavesTheGuiThreadFree();
    void answersConvertAsBefore_data();
    void answersConvertAsBefore();
    void managerGoneDuringConversion_data();
    void managerGoneDuringConversion();

    void localFileResetAndCleanup();
    void trackChosenBeforeThePageIsReady();
    void unwritableCacheKeepsTheTrack();

private:
    // With std::nullopt the manager gets no settings at all, which differs from settings with
    // loading switched off.
    std::unique_ptr<DanmuManager> makeManager(std::optional<DanmuConfig> config);
    DanmuConfig config(int urlCount = 1) const;
    // Settings with loading runs off: initDanmu only holds the item, the search still works.
    DanmuConfig searchOnly(int urlCount = 1) const
    {
        DanmuConfig c = config(urlCount);
        c.enable = false;
        return c;
    }
    // The address ends in a slash and the prefix is part of the request path: for n = 1 the match
    // call arrives as "/dm1/api/v2/match". This is how one loopback server plays several service
    // addresses and a test can tell which one was asked.
    QString dm(int n) const { return _server->baseUrl().toString() + QStringLiteral("/dm%1/").arg(n); }
    void settle(DanmuManager &m);

    std::unique_ptr<QTemporaryDir> _dirs;
    std::unique_ptr<FakeHttpServer> _server;
    std::unique_ptr<Repository> _repository;
    // Listens to the process-wide InfoBarHelper, so it is made anew for each row. Otherwise the
    // warnings of earlier rows would be counted too.
    std::unique_ptr<QSignalSpy> _warnings;
    // Calls of the settings reporter, summed over all managers one test makes: visibility() counts
    // three from its first manager and a fourth from its second.
    int _reports = 0;
};

// The order matters. The environment and the credentials are in place before a repository or
// manager is made, and the server has to listen before its base address goes into the repository
// and into dm().
void TestDanmuManager::init()
{
    _dirs = std::make_unique<QTemporaryDir>();
    QVERIFY(_dirs->isValid());
    // Both folders lie inside the row's temporary directory, so saved choices and comment files
    // start empty for each row and go away with it. Only the paths are set here; nothing creates
    // the folders at this point.
    qputenv("CONFIG_DIR", _dirs->filePath("config").toUtf8());
    qputenv("CACHE_DIR", _dirs->filePath("cache").toUtf8());
    // signedService() computes the expected signature from this same pair. With any other pair
    // each service request would be answered with 403 and the tests would see failures instead of
    // their prepared answers.
    DanmuCredentials::setOverride(DanmuCredentials{AppId, AppSecret});
    _server = std::make_unique<FakeHttpServer>();
    QVERIFY(_server->listen());
    // The stream that most runs name as their video address. The manager takes a hash of its start
    // for the match request, which matchFileName() looks at.
    _server->on("GET", "/stream", FakeResponse::of(200, QByteArray(64 * 1024, 'v')));
    _repository = std::make_unique<Repository>();
    _repository->setup("Zelvo/1.0", "MediaBrowser Token=\"t\"", _server->baseUrl().toString(), {}, {}, false);
    _warnings = std::make_unique<QSignalSpy>(InfoBarHelper::instance(), &InfoBarHelper::showWarningMessage);
    _reports = 0;
}

// Takes things down from user to used: the spy, the repository whose clients talk to the server,
// the server, and the folders last. Managers hold a plain pointer to the repository, so they must
// be gone by now; as local variables of the tests they are.
void TestDanmuManager::cleanup()
{
    _warnings.reset();
    _repository.reset();
    _server.reset();
    DanmuCredentials::setOverride(std::nullopt);
    _dirs.reset();
}

// Settings with values a test can recognise on the other side. The rows of displaySetters() use
// different ones, for instance 12 scroll lines against 7 here, so that each row is a real change.
// Fields not named here, such as enable, keep the defaults of DanmuConfig.
DanmuConfig TestDanmuManager::config(int urlCount) const
{
    DanmuConfig c;
    c.maxScrollLines = 7;
    c.maxTopLines = 2;
    c.maxBottomLines = 1;
    c.scrollSpeed = 3.5;
    c.textScale = 1.25;
    c.textTransparency = 0.6;
    c.textBold = true;
    c.blockedWords = QStringLiteral("spoiler\nrot13");
    // A manager without settings reports visible() as true, so false can only have come from this
    // configuration.
    c.visible = false;
    // Addresses are appended in the order in which they are asked, /dm1/ before /dm2/. With
    // urlCount 0 the list stays empty, no service track appears, and a test sees the media server
    // alone.
    for (int i = 1; i <= urlCount; ++i)
        c.urls.append(DanmuUrl{QStringLiteral("Service %1").arg(i), dm(i)});
    return c;
}

// The reporter is set before the configuration, so a report made while settings are applied would
// be counted as well. The manager starts with the page not ready; a test that needs readiness
// calls jsInitialized() itself.
std::unique_ptr<DanmuManager> TestDanmuManager::makeManager(std::optional<DanmuConfig> c)
{
    auto m = std::make_unique<DanmuManager>(nullptr, _repository.get());
    m->setSettingsReporter([this] { ++_reports; });
    if (c)
        m->setDanmuConfig(*c);
    return m;
}

// Waits until no track loads, then keeps the event loop turning for another 50 ms so that queued
// follow-ups can arrive. A timeout marks the test as failed but returns only from this function:
// the caller goes on to its next line. A list that is empty, or between two steps, passes at once,
// so a test with such gaps waits for its own condition first.
void TestDanmuManager::settle(DanmuManager &m)
{
    QTRY_VERIFY_WITH_TIMEOUT(!anyLoading(m), 10000);
    QTest::qWait(50);
}

// ---- settings, clock, visibility --------------------------------------------------------------

void TestDanmuManager::jsInitializedPushesSettingsInOrder()
{
    // Before any configuration the page only learns that it is ready; nothing is reported.
    auto bare = makeManager(std::nullopt);
    SignalRecorder bareRecorder(bare.get());
    bare->jsInitialized();
    QCOMPARE(bareRecorder.names, QStringList{"isJsInitializedChanged"});
    QCOMPARE(_reports, 0);

    auto m = makeManager(std::nullopt);
    SignalRecorder recorder(m.get());
    QSignalSpy lines(m.get(), &DanmuManager::setMaxScrollLines);
    QSignalSpy words(m.get(), &DanmuManager::setBlockedWords);
    m->setDanmuConfig(config());
    // Before the page is ready the manager only keeps the configuration. A signal sent now would
    // have no page to receive it.
    QVERIFY2(recorder.names.isEmpty(), qPrintable(recorder.names.join(',')));
    QCOMPARE(_reports, 0);

    // Eight settings, each as its change signal followed by the signal for the page, then
    // visibleChanged alone: seventeen names. The comparison is exact, so a setting added to the
    // push, or a changed order, has to be added here as well.
    const QStringList push{"maxScrollLinesChanged", "setMaxScrollLines", "maxTopLinesChanged", "setMaxTopLines",
                           "maxBottomLinesChanged", "setMaxBottomLines", "scaleChanged", "setScale",
                           "scrollSpeedChanged", "setScrollSpeed", "opacityChanged", "setOpacity",
                           "boldChanged", "setBold", "blockedWordsChanged", "setBlockedWords", "visibleChanged"};
    m->jsInitialized();
    QCOMPARE(recorder.names, QStringList{"isJsInitializedChanged"} + push);
    // The whole push makes one report, not one for each setting.
    QCOMPARE(_reports, 1);
    QCOMPARE(lines.takeFirst().at(0).toInt(), 7);
    QCOMPARE(words.takeFirst().at(0).toString(), QStringLiteral("spoiler\nrot13"));
    QCOMPARE(m->visible(), false);
    QVERIFY(m->isJsInitialized());

    // Each ready report gets everything again; a configuration after readiness pushes at once.
    recorder.names.clear();
    m->jsInitialized();
    QCOMPARE(recorder.names, QStringList{"isJsInitializedChanged"} + push);
    QCOMPARE(_reports, 2);
    recorder.names.clear();
    // The values are the same as before, and all seventeen signals still come: setDanmuConfig()
    // doesn't skip settings that have not changed.
    m->setDanmuConfig(config());
    QCOMPARE(recorder.names, push);
    QCOMPARE(_reports, 3);
}

// One row per display property. The name of the change signal isn't listed, since the test builds
// it from the property name plus "Changed"; a property whose signal is named otherwise would not
// fit this table.
void TestDanmuManager::displaySetters_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("pageSignal");

    QTest::newRow("scroll speed") << QByteArray("scrollSpeed") << QVariant(8.5) << "setScrollSpeed";
    QTest::newRow("scale") << QByteArray("scale") << QVariant(0.75) << "setScale";
    QTest::newRow("opacity") << QByteArray("opacity") << QVariant(0.3) << "setOpacity";
    QTest::newRow("scroll lines") << QByteArray("maxScrollLines") << QVariant(12) << "setMaxScrollLines";
    QTest::newRow("top lines") << QByteArray("maxTopLines") << QVariant(0) << "setMaxTopLines";
    QTest::newRow("bottom lines") << QByteArray("maxBottomLines") << QVariant(4) << "setMaxBottomLines";
    QTest::newRow("bold") << QByteArray("bold") << QVariant(false) << "setBold";
}

// The page was never reported ready here, yet the page signal is sent. Single setters therefore
// act at once, while setDanmuConfig() holds its push back until jsInitialized().
void TestDanmuManager::displaySetters()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(QString, pageSignal);

    auto m = makeManager(config());
    SignalRecorder recorder(m.get());
    // setProperty() returns true only for a declared property whose value could be converted, so a
    // misspelt name fails here instead of quietly creating a dynamic property.
    QVERIFY(m->setProperty(property.constData(), value));
    // The change signal, then the page signal; the app hears of it only when the dialog confirms.
    QCOMPARE(recorder.names, (QStringList{QString::fromLatin1(property) + "Changed", pageSignal}));
    QCOMPARE(m->property(property.constData()), value);
    QCOMPARE(_reports, 0);
}

// The time sent to the page is the player's time minus the offset: 1000 - 1500 = -500 and 1000 -
// (-2000) = 3000. The negative result is passed on as it is, not raised to 0.
void TestDanmuManager::clock_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("expected");

    QTest::newRow("no offset") << 0 << 61000 << 61000;
    QTest::newRow("comments later than the picture") << 1500 << 1000 << -500;
    QTest::newRow("comments earlier than the picture") << -2000 << 1000 << 3000;
}

void TestDanmuManager::clock()
{
    QFETCH(int, offset);
    QFETCH(int, time);
    QFETCH(int, expected);

    auto m = makeManager(config());
    QSignalSpy clear(m.get(), &DanmuManager::clear);
    QSignalSpy ticks(m.get(), &DanmuManager::updateTime);
    m->setProperty("syncOffset", offset);
    m->setProperty("syncOffset", offset);   // the same value still clears the screen
    QCOMPARE(clear.count(), 2);
    // One call of setCurrentTime() gives exactly one updateTime, with the offset already taken
    // off, so the page needs no knowledge of the offset.
    m->setCurrentTime(time);
    QCOMPARE(ticks.count(), 1);
    QCOMPARE(ticks.first().at(0).toInt(), expected);
}

// Every change of visibility is reported, whether it came from updateVisible() or toggleVisible():
// one call of the first and two of the second give three reports.
void TestDanmuManager::visibility()
{
    auto m = makeManager(config());
    m->updateVisible(true);
    QCOMPARE(_reports, 1);
    m->toggleVisible();
    QCOMPARE(m->visible(), false);
    // The configuration handed out follows the toggle, so whoever reads it when the report comes
    // finds the new value.
    QCOMPARE(m->danmuConfig()->visible, false);
    m->toggleVisible();
    QCOMPARE(m->visible(), true);
    QCOMPARE(_reports, 3);

    // Without settings nothing flips, yet the report is still made.
    auto bare = makeManager(std::nullopt);
    QSignalSpy changed(bare.get(), &DanmuManager::visibleChanged);
    bare->toggleVisible();
    QCOMPARE(bare->visible(), true);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(_reports, 4);
}

// ---- loading runs ------------------------------------------------------------------------------

void TestDanmuManager::fullRun_data()
{
    // The map uses the numbers of the saved choice (0 service, 1 media server, 2 off), while
    // selectedType in the next column uses those of DanmuTrack. The two must not be mixed: 2 means
    // off here and the service there.
    QTest::addColumn<QVariantMap>("lastDanmu");   // empty: nothing saved
    QTest::addColumn<int>("selectedType");
    QTest::addColumn<QString>("selectedSource");
    // In each row with a saved kind this is the same number as before the run. The run picks a
    // track by itself, and such a pick must not overwrite what the user chose.
    QTest::addColumn<int>("savedTypeAfter");

    QTest::newRow("nothing saved: the service track") << QVariantMap() << int(DanmuTrack::Dandan) << "" << 0;
    QTest::newRow("service saved") << QVariantMap{{"type", 0}} << int(DanmuTrack::Dandan) << "" << 0;
    QTest::newRow("media server with the second source's name")
        << QVariantMap{{"type", 1}, {"source", "dm"}} << int(DanmuTrack::Emby) << "dm" << 1;
    // The saved kind counts for more than the saved name: when no source is called "gone", the run
    // stays with the media server and takes its first source, "bili", rather than going over to
    // the service.
    QTest::newRow("media server with a name no source has: the first")
        << QVariantMap{{"type", 1}, {"source", "gone"}} << int(DanmuTrack::Emby) << "bili" << 1;
    QTest::newRow("off saved: off stays") << QVariantMap{{"type", 2}} << int(DanmuTrack::Off) << "" << 2;
}

// Runs both sources side by side and checks that the final choice follows the saved kind and not
// the order of arrival, that each track has its title, count and file, and that the service's
// episode is remembered.
void TestDanmuManager::fullRun()
{
    QFETCH(QVariantMap, lastDanmu);
    QFETCH(int, selectedType);
    QFETCH(QString, selectedSource);
    QFETCH(int, savedTypeAfter);

    // The plug-in answers 100 ms late, so the service track can be complete first. In the media
    // server rows it must still not be shown meanwhile, which the single load signal below
    // confirms.
    _server->onPrefix("GET", "/emby/api/danmu/", embyAnswer({{"bili", 2}, {"dm", 4}}).withDelay(100));
    _server->on("POST", "/dm1/api/v2/match",
                signedService(matchAnswer(true, 77, 7702, "Film Anime", "Film")));
    // The id 7702 links the two service calls: it comes from the match answer above and becomes
    // the last part of the comment path.
    _server->on("GET", "/dm1/api/v2/comment/7702", signedService(commentAnswer(3)));

    auto m = makeManager(config());
    // Written before initDanmu(), as the saved choice has to be there when the run picks its
    // default.
    if (!lastDanmu.isEmpty())
        m->settings()->setValue("lastDanmu", lastDanmu);
    QSignalSpy loads(m.get(), &DanmuManager::load);

    m->initDanmu(_server->url("/stream").toString(), episode("film1", "Film", "", std::nullopt, std::nullopt),
                 source());
    // Off selected, then both sources loading, before the first answer.
    QCOMPARE(describe(m->danmuTracks()), QStringLiteral("0/2* 1/1 2/1"));
    settle(*m);

    const QList<DanmuTrack> tracks = m->danmuTracks();
    // Off, the service track and two media server tracks. The single loading entry for the media
    // server has been replaced by one track for each source in the answer.
    QCOMPARE(tracks.size(), 4);
    const auto dandan = trackOf(*m, DanmuTrack::Dandan);
    QVERIFY(dandan);
    QCOMPARE(dandan->state, DanmuTrackStateEnum::Success);
    QCOMPARE(dandan->count, 3);
    QCOMPARE(dandan->title, QStringLiteral("Film Anime - Film"));
    QVERIFY(QFile::exists(dandan->filePath));
    int embyCount = 0;
    for (const DanmuTrack &t : tracks) {
        if (t.type == DanmuTrack::Emby) {
            ++embyCount;
            // Media server tracks are named after the item and the source, the service track after
            // the titles in the match answer. Both kinds start with "Film" here, so the part after
            // the dash tells them apart.
            QCOMPARE(t.title, QStringLiteral("Film - ") + t.source);
            QCOMPARE(t.count, t.source == "bili" ? 2 : 4);
        }
    }
    QCOMPARE(embyCount, 2);

    const auto selected = selectedTrack(*m);
    QVERIFY(selected);
    QCOMPARE(int(selected->type), selectedType);
    QCOMPARE(selected->source, selectedSource);
    // When off stays selected the page gets no load signal at all, not one with an empty address.
    if (selectedType == DanmuTrack::Off) {
        QCOMPARE(loads.count(), 0);
    } else {
        QCOMPARE(loads.count(), 1);
        QCOMPARE(loads.first().at(0).toString(), DanmuFileRegistry::localUrl(selected->filePath).toString());
        QVERIFY(loads.first().at(0).toString().startsWith("local:"));
    }
    QCOMPARE(m->choices()->lastDanmu().value_or(LastDanmu{}).type, savedTypeAfter);

    // Every successful service load is remembered for the item.
    const QList<RememberedDanmu> remembered = m->choices()->readDanmuRemembers();
    // One record although three tracks were loaded: media server tracks aren't remembered this
    // way. The record is there in the "off" row too, since it depends on the load and not on the
    // selection.
    QCOMPARE(remembered.size(), 1);
    QCOMPARE(remembered.first().itemId.value_or(QString()), QStringLiteral("film1"));
    QCOMPARE(remembered.first().episodeId, 7702);
    QCOMPARE(remembered.first().url, dm(1));
    QCOMPARE(_warnings->count(), 0);
}

// An episode is looked up as series name plus S and E numbers without padding, "Show S1E2", and a
// missing number counts as 0. An item without a series name goes by its own name.
void TestDanmuManager::matchFileName_data()
{
    QTest::addColumn<Item>("item");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("episode") << episode("e1", "Pilot", "Show", 1, 2) << "Show S1E2";
    QTest::newRow("episode without numbers") << episode("e1", "Pilot", "Show", std::nullopt, std::nullopt)
                                             << "Show S0E0";
    QTest::newRow("film") << episode("f1", "A Film", "", std::nullopt, std::nullopt) << "A Film";
}

// The service finds no match, so the run ends after the one request whose body is examined. The
// length travels from seconds to ticks and back: 1500 s become 15,000,000,000 ticks in source()
// and must arrive as 1500 again.
void TestDanmuManager::matchFileName()
{
    QFETCH(Item, item);
    QFETCH(QString, fileName);

    _server->on("POST", "/dm1/api/v2/match", signedService(noMatchAnswer()));
    auto m = makeManager(config());
    m->initDanmu(_server->url("/stream").toString(), item, source(8192, 1500));
    settle(*m);
    const QList<FakeRequest> matches = _server->requestsTo("/dm1/api/v2/match");
    QCOMPARE(matches.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(matches.first().body).object();
    QCOMPARE(body.value("fileName").toString(), fileName);
    QCOMPARE(body.value("fileSize").toInteger(), 8192);
    QCOMPARE(body.value("videoDuration").toInt(), 1500);
    // The hash of the stream's start goes with it in the default mode.
    QCOMPARE(body.value("fileHash").toString().size(), 32);
}

// Each row sets the match answers of two addresses and one comment answer for both. Together they
// fix when the next address is asked, when the service entry stays as a failure and when it
// disappears.
void TestDanmuManager::matchOutcomes_data()
{
    QTest::addColumn<FakeResponse>("first");
    QTest::addColumn<FakeResponse>("second");
    QTest::addColumn<FakeResponse>("comments");   // for every episode id
    QTest::addColumn<int>("dandanState");         // -1: no service entry
    QTest::addColumn<QString>("commentsFrom");    // the address whose comments were loaded
    QTest::addColumn<QString>("warning");         // the start of the one warning; empty: none

    // Both of these candidates come with isMatched false, so only the title decides. "Another
    // Story" has nothing of the series name "Show", while "the SHOW: season one" contains it once
    // letter case is ignored.
    const FakeResponse unrelated = matchAnswer(false, 5, 501, "Another Story", "Chapter 1");
    const FakeResponse otherCase = matchAnswer(false, 5, 501, "the SHOW: season one", "Chapter 1");
    const FakeResponse exact = matchAnswer(true, 6, 601, "Show", "Pilot");

    // A failed address leaves its mark even though the second one answers properly: the entry
    // stays as a failure. In the next row nothing failed, and the entry is removed instead. The
    // warning carries the text of the server's answer after a fixed beginning.
    QTest::newRow("first fails, second has no match")
        << FakeResponse::text("overloaded", 503) << noMatchAnswer() << commentAnswer(1)
        << int(DanmuTrackStateEnum::Failure) << "" << QStringLiteral("匹配弹幕失败：overloaded");
    QTest::newRow("nobody matches, nothing failed: no entry")
        << noMatchAnswer() << noMatchAnswer() << commentAnswer(1) << -1 << ""
        << "";
    QTest::newRow("series name in other letter case is accepted")
        << otherCase << exact << commentAnswer(2) << int(DanmuTrackStateEnum::Success) << "dm1"
        << "";
    QTest::newRow("unrelated title: the next address is asked")
        << unrelated << exact << commentAnswer(2) << int(DanmuTrackStateEnum::Success) << "dm2"
        << "";
    // Matching works at both addresses but no comments can be had. Unlike a failed match, this
    // ends with the entry removed, and the warning is what remains to tell the user.
    QTest::newRow("comments fail everywhere: warning, then the entry goes")
        << exact << exact << FakeResponse::text("comment store down", 500) << -1 << ""
        << QStringLiteral("加载弹幕失败：comment store down");
    // The first address gets its 404 inside the test function. It counts as "not there" rather
    // than as an error, so the run goes on to the second address without a warning.
    QTest::newRow("comments missing at the first address: the second loads")
        << exact << matchAnswer(true, 6, 602, "Show", "Pilot") << commentAnswer(2)
        << int(DanmuTrackStateEnum::Success) << "dm2"
        << "";
}

void TestDanmuManager::matchOutcomes()
{
    QFETCH(FakeResponse, first);
    QFETCH(FakeResponse, second);
    QFETCH(FakeResponse, comments);
    QFETCH(int, dandanState);
    QFETCH(QString, commentsFrom);
    QFETCH(QString, warning);

    _server->on("POST", "/dm1/api/v2/match", signedService(first));
    _server->on("POST", "/dm2/api/v2/match", signedService(second));
    _server->onPrefix("GET", "/dm1/api/v2/comment/", signedService(comments));
    _server->onPrefix("GET", "/dm2/api/v2/comment/", signedService(comments));
    // The row is picked out by its tag, so the text must change together with the tag in the data
    // function. Otherwise the first address would serve the comments and the row's expected "dm2"
    // would not come about.
    if (QTest::currentDataTag() == QLatin1String("comments missing at the first address: the second loads"))
        _server->onPrefix("GET", "/dm1/api/v2/comment/", signedService(FakeResponse::of(404)));

    auto m = makeManager(config(2));
    m->initDanmu(_server->url("/stream").toString(), episode("e1", "Pilot", "Show", 1, 1), source());
    // Between two addresses the entry is briefly neither loading nor final: wait for the outcome
    // itself (the entry is listed as loading from the start, so it goes only at the end).
    const auto dandanStateNow = [&m] {
        const auto track = trackOf(*m, DanmuTrack::Dandan);
        return track ? int(track->state) : -1;
    };
    QTRY_COMPARE_WITH_TIMEOUT(dandanStateNow(), dandanState, 10000);
    settle(*m);

    const auto dandan = trackOf(*m, DanmuTrack::Dandan);
    QCOMPARE(dandan ? int(dandan->state) : -1, dandanState);
    if (!commentsFrom.isEmpty()) {
        // Searches from the newest request backwards. An earlier address may have been asked for
        // comments in vain, so only the last comment request belongs to the comments that were
        // loaded.
        const QList<FakeRequest> all = _server->requests();
        const auto loadedFrom = std::find_if(all.rbegin(), all.rend(), [](const FakeRequest &r) {
            return r.path.contains("/api/v2/comment/");
        });
        QVERIFY(loadedFrom != all.rend());
        QVERIFY2(loadedFrom->path.startsWith("/" + commentsFrom + "/"), qPrintable(loadedFrom->path));
        QCOMPARE(dandan->count, 2);
    }
    if (warning.isEmpty()) {
        QCOMPARE(_warnings->count(), 0);
    } else {
        // Two failing addresses may each warn, so only the first text is fixed and the number is
        // left open.
        QVERIFY(_warnings->count() >= 1);
        QCOMPARE(_warnings->first().at(0).toString(), warning);
        QCOMPARE(_warnings->first().at(1).toInt(), 5000);
    }
}

// The expected text is in the form of describe(). A 404 and an empty list of sources both remove
// the media server entry, an error keeps it as failed (1/3), and a source with no comments is
// listed as loaded (1/2) without the star.
void TestDanmuManager::embyOutcomes_data()
{
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<QString>("tracks");   // after the run

    QTest::newRow("no plug-in on the server") << FakeResponse::of(404) << "0/2*";
    QTest::newRow("plug-in fails") << FakeResponse::text("boom", 500) << "0/2* 1/3";
    QTest::newRow("plug-in without sources") << embyAnswer({}) << "0/2*";
    QTest::newRow("a source without comments is listed, never chosen") << embyAnswer({{"bili", 0}})
                                                                       << "0/2* 1/2";
}

// Without service addresses only off and the media server can appear. The media server is saved as
// the last choice, so a row that ends with the star on off shows that there was nothing to choose,
// not that the run preferred off.
void TestDanmuManager::embyOutcomes()
{
    QFETCH(FakeResponse, answer);
    QFETCH(QString, tracks);

    _server->onPrefix("GET", "/emby/api/danmu/", answer);
    DanmuConfig c = config(0);
    auto m = makeManager(c);
    m->settings()->setValue("lastDanmu", QVariantMap{{"type", 1}});
    m->initDanmu(_server->url("/stream").toString(), episode("e1", "Pilot", "Show", 1, 1), source());
    settle(*m);
    QCOMPARE(describe(m->danmuTracks()), tracks);
    // Even the row with the 500 answer stays quiet. A failing plug-in shows only in the track's
    // state, while a failing service match also warns.
    QCOMPARE(_warnings->count(), 0);
}

void TestDanmuManager::disabledOrWithoutAddresses()
{
    // Switched off: the source is kept for later, the list stays as it was.
    DanmuConfig off = config();
    off.enable = false;
    auto m = makeManager(off);
    m->initDanmu(_server->url("/stream").toString(), episode("e1", "Pilot", "Show", 1, 1), source());
    // Nothing is expected to happen, so there is no event to wait for; the pause gives an unwanted
    // request time to reach the server.
    QTest::qWait(100);
    QVERIFY(m->danmuTracks().isEmpty());
    QCOMPARE(_server->requestCount(), 0);
    // reset() puts the off entry in the list even where no run has ever filled it.
    m->reset();
    QCOMPARE(describe(m->danmuTracks()), QStringLiteral("0/2*"));
}

// The record was made for episode 1 of season S1 (id 1001), and the item is episode 3 of the same
// season. The run must get to 1003 through the remembered bangumi B42, with no match request at
// all.
void TestDanmuManager::rememberedSeasonEpisode()
{
    _server->on("GET", "/dm1/api/v2/bangumi/B42",
                signedService(FakeResponse::json(QJsonObject{
                    {"success", true},
                    {"bangumi", QJsonObject{{"animeTitle", "Anime"}, {"episodes", QJsonArray{QJsonObject{{"episodeId", 1003}, {"episodeTitle", "Ep 3"}}}}}}})));
    _server->on("GET", "/dm1/api/v2/comment/1003", signedService(commentAnswer(5)));

    auto m = makeManager(config());
    RememberedDanmu record;
    record.bangumiId = QStringLiteral("B42");
    record.animeId = 42;
    record.episodeId = 1001;
    record.seasonId = QStringLiteral("S1");
    record.episodeIndex = 1;
    record.url = dm(1);
    m->choices()->writeDanmuRemembers({record});

    m->initDanmu(_server->url("/stream").toString(), episode("e3", "Third", "Show", 1, 3, "S1"), source());
    settle(*m);

    QCOMPARE(_server->requestsTo("/dm1/api/v2/match").size(), 0);
    QCOMPARE(_server->requestsTo("/dm1/api/v2/comment/1003").size(), 1);
    const auto dandan = trackOf(*m, DanmuTrack::Dandan);
    QVERIFY(dandan);
    QCOMPARE(dandan->title, QStringLiteral("Anime - Ep 3"));
    QCOMPARE(dandan->count, 5);
    QVERIFY(dandan->selected);
}

// Each of the middle three rows breaks one condition for using a record: it belongs to this item,
// its address is still configured, remembering is on. The last row meets them all but the episode
// is gone, so both the remembered episode and the match are asked.
void TestDanmuManager::rememberedChoiceUse_data()
{
    QTest::addColumn<bool>("rememberSelected");
    QTest::addColumn<QString>("recordItem");      // the item the record was made for
    QTest::addColumn<int>("recordAddress");       // 1: a configured address, 9: one no longer configured
    QTest::addColumn<FakeResponse>("comments");   // of the remembered episode
    QTest::addColumn<bool>("rememberedAsked");
    QTest::addColumn<bool>("matchAsked");

    QTest::newRow("this item's record is used") << true << "f1" << 1 << commentAnswer(2) << true << false;
    QTest::newRow("another item's record is not") << true << "f2" << 1 << commentAnswer(2) << false << true;
    QTest::newRow("a record of a dropped address is not") << true << "f1" << 9 << commentAnswer(2) << false << true;
    QTest::newRow("remembering off: matching runs") << false << "f1" << 1 << commentAnswer(2) << false << true;
    QTest::newRow("remembered episode gone: matching runs") << true << "f1" << 1 << FakeResponse::of(404) << true
                                                            << true;
}

// The remembered episode is 555 and the matched one 666, so the request paths show which way the
// run went.
void TestDanmuManager::rememberedChoiceUse()
{
    QFETCH(bool, rememberSelected);
    QFETCH(QString, recordItem);
    QFETCH(int, recordAddress);
    QFETCH(FakeResponse, comments);
    QFETCH(bool, rememberedAsked);
    QFETCH(bool, matchAsked);

    _server->on("GET", "/dm1/api/v2/comment/555", signedService(comments));
    _server->on("POST", "/dm1/api/v2/match", signedService(matchAnswer(true, 6, 666, "Film", "Film")));
    _server->on("GET", "/dm1/api/v2/comment/666", signedService(commentAnswer(1)));
    DanmuConfig c = config();
    c.rememberSelectedDanmu = rememberSelected;
    auto m = makeManager(c);
    RememberedDanmu record;
    record.animeId = 5;
    record.episodeId = 555;
    record.itemId = recordItem;
    record.url = dm(recordAddress);
    m->choices()->writeDanmuRemembers({record});

    m->initDanmu(_server->url("/stream").toString(), episode("f1", "Film", "", std::nullopt, std::nullopt),
                 source());
    // The remembered episode is asked for after the item's details, which a loaded machine may
    // answer only after the tracks have looked settled once: wait for the request itself.
    if (rememberedAsked)
        QTRY_VERIFY2_WITH_TIMEOUT(_server->requestsTo("/dm1/api/v2/comment/555").size() >= 1, "the remembered episode's comments", 10000);
    settle(*m);
    QCOMPARE(_server->requestsTo("/dm1/api/v2/comment/555").size(), rememberedAsked ? 1 : 0);
    if (matchAsked) {
        // Matching starts once the remembered episode is found gone, which a loaded machine may show
        // only after a quiet moment: wait for the match itself, then for its comments.
        QTRY_VERIFY2_WITH_TIMEOUT(_server->requestsTo("/dm1/api/v2/match").size() >= 1, "the match request", 10000);
        settle(*m);
    }
    QCOMPARE(_server->requestsTo("/dm1/api/v2/match").size(), matchAsked ? 1 : 0);
    const auto dandan = trackOf(*m, DanmuTrack::Dandan);
    QVERIFY(dandan && dandan->state == DanmuTrackStateEnum::Success && dandan->selected);
    // The title of a remembered episode whose details cannot be fetched is the item's name.
    if (!matchAsked)
        QCOMPARE(dandan->title, QStringLiteral("Film"));
    // Every successful load is written, remembering on or off.
    bool written = false;
    // Item and address are compared together. In the row with the dropped address the record
    // written above is also for f1 but names /dm9/, so there only a record made by this run can
    // satisfy the check.
    for (const RememberedDanmu &r : m->choices()->readDanmuRemembers())
        written = written || (r.itemId == QStringLiteral("f1") && r.url == dm(1));
    QVERIFY(written);
    QCOMPARE(_warnings->count(), 0);
}

// The first request gets 503 and the second gets comments, so the track can only succeed if the
// retry really asks the server again instead of reusing the earlier result.
void TestDanmuManager::retryLoadsTheHeldSourceAgain()
{
    _server->onSequence("GET", "/emby/api/danmu/f1",
                        {FakeResponse::text("busy", 503), embyAnswer({{"bili", 3}})});
    auto m = makeManager(config(0));
    m->retryInitDanmu();   // nothing held yet
    QTest::qWait(50);
    QCOMPARE(_server->requestCount(), 0);

    m->initDanmu(_server->url("/stream").toString(), episode("f1", "Film", "", std::nullopt, std::nullopt),
                 source());
    settle(*m);
    QCOMPARE(describe(m->danmuTracks()), QStringLiteral("0/2* 1/3"));
    m->reset();   // the held source stays for a retry
    m->retryInitDanmu();
    settle(*m);
    QCOMPARE(_server->requestsTo("/emby/api/danmu/f1").size(), 2);
    QCOMPARE(trackOf(*m, DanmuTrack::Emby)->count, 3);
}

// Two runs overlap on purpose: run A is held at the server, reset() and run B follow, and only
// then are A's answers released. None of them may change the tracks, lead to another request or be
// remembered.
void TestDanmuManager::supersededRunDropsLateAnswers()
{
    // The first item's answers are held until the second item's run has finished, then sent.
    const QString firstRun = QStringLiteral("first run");
    _server->on("GET", "/emby/api/danmu/itemA", embyAnswer({{"old", 9}}).withHold(firstRun));
    _server->on("GET", "/emby/api/danmu/itemB", embyAnswer({{"new", 2}}));
    // Both runs post to the same path, so the handler tells them apart by the item name in the
    // request body. Only the first item's answer is held.
    _server->on("POST", "/dm1/api/v2/match", signedService([firstRun](const FakeRequest &r) {
                    const bool first = r.body.contains("First");
                    FakeResponse answer = matchAnswer(true, first ? 1 : 2, first ? 101 : 202, first ? "First" : "Second", "Ep");
                    return first ? answer.withHold(firstRun) : answer;
                }));
    _server->onPrefix("GET", "/dm1/api/v2/comment/", signedService(commentAnswer(1)));

    auto m = makeManager(config());
    m->settings()->setValue("lastDanmu", QVariantMap{{"type", 1}});
    m->initDanmu(_server->url("/stream").toString(), episode("itemA", "First", "", std::nullopt, std::nullopt),
                 source());
    // Both calls of the first run, plug-in and match, have to be at the server before it is
    // replaced. If reset() came earlier they might never be sent, and the test would pass without
    // any late answer.
    QTRY_VERIFY2_WITH_TIMEOUT(_server->heldCount(firstRun) == 2, "the first run's two calls to reach the server",
                              10000);
    m->reset();
    m->initDanmu(_server->url("/stream").toString(), episode("itemB", "Second", "", std::nullopt, std::nullopt),
                 source());
    settle(*m);
    QCOMPARE(describe(m->danmuTracks()), QStringLiteral("0/2 1/2* 2/2"));

    // Now the first run's answers arrive; the player has read them once its clients report them.
    QObject watch;
    QStringList finished;
    const auto record = [&finished](const QString &url, const HttpClient::HttpResponse &) { finished << url; };
    // Connected only after the second run has settled, so the two calls counted below are the two
    // late answers: one from the media server client, one from the service client.
    connect(_repository->embyClient(), &HttpClient::requestFinished, &watch, record);
    connect(_repository->danmuClient(), &HttpClient::requestFinished, &watch, record);
    QCOMPARE(_server->release(firstRun), 2);
    QTRY_VERIFY2_WITH_TIMEOUT(finished.size() == 2, "the first run's late answers to reach the player", 10000);
    settle(*m);

    QCOMPARE(describe(m->danmuTracks()), QStringLiteral("0/2 1/2* 2/2"));
    QCOMPARE(trackOf(*m, DanmuTrack::Emby)->title, QStringLiteral("Second - new"));
    QCOMPARE(trackOf(*m, DanmuTrack::Dandan)->title, QStringLiteral("Second - Ep"));
    // The late match names episode 101. Asking for its comments would show that the old run was
    // still being carried on.
    QCOMPARE(_server->requestsTo("/dm1/api/v2/comment/101").size(), 0);
    const QList<RememberedDanmu> remembered = m->choices()->readDanmuRemembers();
    QCOMPARE(remembered.size(), 1);
    QCOMPARE(remembered.first().itemId.value_or(QString()), QStringLiteral("itemB"));
}

// ---- manual search -----------------------------------------------------------------------------

void TestDanmuManager::search_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<FakeResponse>("first");
    QTest::addColumn<FakeResponse>("second");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("titlesOnFirstSuccess");
    QTest::addColumn<QString>("warning");

    // Builds a search answer with ids counted up from 1 and a bangumiId of "b" plus the title. An
    // empty list gives an answer that succeeded without hits, which the rows keep apart from a
    // failed one.
    const auto hits = [](const QStringList &titles) {
        QJsonArray animes;
        int id = 1;
        for (const QString &t : titles)
            animes.append(QJsonObject{{"animeId", id++}, {"bangumiId", "b" + t}, {"animeTitle", t}});
        return FakeResponse::json(QJsonObject{{"success", true}, {"animes", animes}});
    };
    const FakeResponse none = hits({});
    const FakeResponse down = FakeResponse::text("search down", 502);

    // A failing address by itself sends no state: the state after Loading is already the success
    // of the second address. The user isn't warned either, as hits were found in the end.
    QTest::newRow("first fails, second has hits") << "Show" << down << hits({"Show"})
                                                  << int(DanmuAnimeSearchState::Success) << QStringList{"Show"} << QStringList{"Show"} << "";
    QTest::newRow("hits of both joined in address order") << "Show" << hits({"A", "B"}) << hits({"C"})
                                                          << int(DanmuAnimeSearchState::Success) << QStringList{"A", "B", "C"} << QStringList{"A", "B"} << "";
    // Failure needs every address to fail. Two failures still make a single warning. In the next
    // row both addresses answer without hits, and that is a success with an empty list.
    QTest::newRow("everything fails") << "Show" << down << down
                                      << int(DanmuAnimeSearchState::Failure) << QStringList{} << QStringList{} << "search down";
    QTest::newRow("no hits, nothing failed") << "Show" << none << none
                                             << int(DanmuAnimeSearchState::Success) << QStringList{} << QStringList{} << "";
    QTest::newRow("one letter with spaces") << " a " << hits({"a1"}) << none
                                            << int(DanmuAnimeSearchState::Success) << QStringList{"a1"} << QStringList{"a1"} << "";
}

// Follows the sequence of states of one search over two addresses: Loading, then a Success that
// grows as more addresses answer, with the hits kept in address order.
void TestDanmuManager::search()
{
    QFETCH(QString, keyword);
    QFETCH(FakeResponse, first);
    QFETCH(FakeResponse, second);
    QFETCH(int, type);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, titlesOnFirstSuccess);
    QFETCH(QString, warning);

    _server->on("GET", "/dm1/api/v2/search/anime", signedService(first));
    _server->on("GET", "/dm2/api/v2/search/anime", signedService(second));
    auto m = makeManager(config(2));
    QList<DanmuAnimeSearchState> states;
    connect(m.get(), &DanmuManager::danmuAnimeSearchStateChanged, this,
            [&] { states.append(m->danmuAnimeSearchState()); });
    m->searchDanmuAnime(keyword);
    QTRY_VERIFY(!states.isEmpty() && states.last().type != DanmuAnimeSearchState::Loading
                && _server->requestCount() == 2);
    // The first partial success already ends the wait above if the second request has been sent.
    // Waiting for the full number of titles makes sure the second answer has been added too.
    QTRY_VERIFY(m->danmuAnimeSearchState().type == type && m->danmuAnimeSearchState().data.size() == titles.size());
    QTest::qWait(50);

    QCOMPARE(states.first().type, DanmuAnimeSearchState::Loading);
    const DanmuAnimeSearchState last = m->danmuAnimeSearchState();
    // The state keeps the keyword just as it was typed, with its spaces. Only the query sent to
    // the service is trimmed.
    QCOMPARE(last.keyword, keyword);
    QStringList got;
    for (const DanmuAnime &a : last.data)
        got.append(a.animeTitle);
    QCOMPARE(got, titles);
    // Every hit carries the address it came from, since ids belong to that service; details() and
    // manualChoice() show that later requests go there.
    for (const DanmuAnime &a : last.data)
        QVERIFY(a.danmuUrl.url == dm(1) || a.danmuUrl.url == dm(2));
    if (!titlesOnFirstSuccess.isEmpty()) {
        // The dialog shows the first hits while the later addresses are still asked.
        QCOMPARE(states.at(1).type, DanmuAnimeSearchState::Success);
        QCOMPARE(states.at(1).data.size(), titlesOnFirstSuccess.size());
    }
    const QString query = _server->requestsTo("/dm1/api/v2/search/anime").first().queryItemValues("keyword").value(0);
    // A single letter gets a star after trimming: " a " becomes "a", has size 1 and is sent as
    // "a*". "Show" is sent unchanged.
    QCOMPARE(query, keyword.trimmed().size() == 1 ? keyword.trimmed() + "*" : keyword.trimmed());
    QCOMPARE(_warnings->count(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty())
        QCOMPARE(_warnings->first().at(0).toString(), warning);
}

// Checks the keyword offered by default and that a blank search withdraws one that is still under
// way, even though its answer arrives later.
void TestDanmuManager::blankKeywordAndDefault()
{
    const QString late = QStringLiteral("late search");
    _server->on("GET", "/dm1/api/v2/search/anime",
                signedService(FakeResponse::json(R"({"success":true,"animes":[{"animeId":1,"animeTitle":"Late"}]})")
                                  .withHold(late)));
    auto m = makeManager(searchOnly());
    QCOMPARE(m->danmuAnimeSearchState().keyword, QString());   // no item yet
    // Loading is off and the address is empty, yet the item is kept: its series name becomes the
    // default keyword.
    m->initDanmu(QString(), episode("e1", "Pilot", "Show", 1, 1), source());
    QCOMPARE(m->danmuAnimeSearchState().keyword, QStringLiteral("Show"));

    // A blank search while one is under way: Idle at once, and the old search stays withdrawn.
    m->searchDanmuAnime(QStringLiteral("Late"));
    QTRY_VERIFY2_WITH_TIMEOUT(_server->heldCount(late) == 1, "the search to reach the service", 10000);
    m->searchDanmuAnime(QStringLiteral("   "));
    // The withdrawn search's answer arrives after the blank one.
    int finished = 0;
    QObject watch;
    connect(_repository->danmuClient(), &HttpClient::requestFinished, &watch, [&finished] { ++finished; });
    QCOMPARE(_server->release(late), 1);
    QTRY_VERIFY2_WITH_TIMEOUT(finished == 1, "the withdrawn search's answer to reach the player", 10000);
    QTest::qWait(50);
    // Only the first search was sent, so the blank one never reached the service.
    QCOMPARE(_server->requestCount(), 1);
    const DanmuAnimeSearchState state = m->danmuAnimeSearchState();
    QCOMPARE(state.type, DanmuAnimeSearchState::Idle);
    QCOMPARE(state.keyword, QStringLiteral("Show"));
    QVERIFY(state.data.isEmpty());
}

// Two kinds of failure are kept apart: a well-formed answer with success false fails quietly,
// while a failed request also warns. A hit with an empty bangumiId has nothing to ask for and
// leaves the state Idle.
void TestDanmuManager::details_data()
{
    QTest::addColumn<QString>("bangumiId");
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("episodes");
    QTest::addColumn<int>("warnings");

    const FakeResponse two = FakeResponse::json(QJsonObject{
        {"success", true},
        {"bangumi", QJsonObject{{"animeTitle", "A"}, {"episodes", QJsonArray{QJsonObject{{"episodeId", 1}, {"episodeTitle", "E1"}}, QJsonObject{{"episodeId", 2}, {"episodeTitle", "E2"}}}}}}});
    QTest::newRow("episodes") << "b1" << two << int(DanmuAnimeDetailsState::Success) << 2 << 0;
    QTest::newRow("service says no") << "b1" << FakeResponse::json(R"({"success":false})")
                                     << int(DanmuAnimeDetailsState::Failure) << 0 << 0;
    QTest::newRow("request fails") << "b1" << FakeResponse::text("gone", 500)
                                   << int(DanmuAnimeDetailsState::Failure) << 0 << 1;
    QTest::newRow("hit without details: nothing changes") << "" << two << int(DanmuAnimeDetailsState::Idle) << 0 << 0;
}

// Only /dm2/ has an answer prepared and the hit names that address, so success also shows that the
// request goes to the hit's own service and not to the first configured one.
void TestDanmuManager::details()
{
    QFETCH(QString, bangumiId);
    QFETCH(FakeResponse, answer);
    QFETCH(int, type);
    QFETCH(int, episodes);
    QFETCH(int, warnings);

    _server->on("GET", "/dm2/api/v2/bangumi/b1", signedService(answer));
    auto m = makeManager(config(2));
    DanmuAnime hit;
    hit.animeId = 9;
    hit.bangumiId = bangumiId;
    hit.danmuUrl = DanmuUrl{"Service 2", dm(2)};
    QSignalSpy changed(m.get(), &DanmuManager::danmuAnimeDetailsStateChanged);
    m->getDanmuAnimeDetails(hit);
    if (bangumiId.isEmpty()) {
        QTest::qWait(100);
        QCOMPARE(changed.count(), 0);
    } else {
        QTRY_COMPARE(changed.count(), 2);   // Loading, then the outcome
    }
    QCOMPARE(int(m->danmuAnimeDetailsState().type), type);
    QCOMPARE(m->danmuAnimeDetailsState().data.size(), episodes);
    QCOMPARE(_warnings->count(), warnings);
}

// A 404 is a failure with a warning here. In an automatic run it only means that the next address
// is tried, but a chosen episode has no other place to come from.
void TestDanmuManager::manualChoice_data()
{
    QTest::addColumn<FakeResponse>("comments");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("warnings");

    QTest::newRow("loads and is chosen") << commentAnswer(4) << int(DanmuTrackStateEnum::Success) << true << 0;
    QTest::newRow("episode not found ends as a failure") << FakeResponse::of(404)
                                                         << int(DanmuTrackStateEnum::Failure) << false << 1;
    QTest::newRow("service error") << FakeResponse::text("nope", 500) << int(DanmuTrackStateEnum::Failure) << false
                                   << 1;
}

// Loading runs are off, so the comment request comes from the manual choice alone. A successful
// choice is saved and remembered; a failed one must leave both records as they were.
void TestDanmuManager::manualChoice()
{
    QFETCH(FakeResponse, comments);
    QFETCH(int, state);
    QFETCH(bool, selected);
    QFETCH(int, warnings);

    _server->on("GET", "/dm2/api/v2/comment/3003", signedService(comments));
    auto m = makeManager(searchOnly(2));
    // Starting from a saved "off" makes both results visible: success has to turn it into the
    // service, failure has to leave it alone.
    m->setDanmuTrack(DanmuTrack::offTrack(false));   // saves "off" as the last kind
    m->initDanmu(QString(), episode("e3", "Third", "Show", 1, 3, "S1"), source());
    // Clears the tracks but keeps the item. The season S1 and the index 3 checked further down are
    // taken from it.
    m->reset();
    DanmuAnime hit;
    hit.animeId = 30;
    hit.bangumiId = QStringLiteral("B30");
    hit.animeTitle = QStringLiteral("Show");
    hit.danmuUrl = DanmuUrl{"Service 2", dm(2)};
    DanmuEpisode ep;
    ep.episodeId = 3003;
    ep.episodeTitle = QStringLiteral("Third");

    m->loadSearchDanmu(hit, ep);
    // Read without waiting: the loading entry is in the list by the time loadSearchDanmu()
    // returns, and settle() depends on that.
    QCOMPARE(int(trackOf(*m, DanmuTrack::Dandan)->state), int(DanmuTrackStateEnum::Loading));
    settle(*m);
    const auto dandan = trackOf(*m, DanmuTrack::Dandan);
    QVERIFY(dandan);
    QCOMPARE(int(dandan->state), state);
    QCOMPARE(dandan->selected, selected);
    QCOMPARE(_warnings->count(), warnings);
    if (selected) {
        QCOMPARE(dandan->title, QStringLiteral("Show - Third"));
        QCOMPARE(m->choices()->lastDanmu()->type, int(LastDanmu::Service));
        const QList<RememberedDanmu> remembered = m->choices()->readDanmuRemembers();
        QCOMPARE(remembered.size(), 1);
        // The record joins both sides: the bangumi from the chosen hit, season and index from the
        // item. With these a later episode of the season can be found without matching, as
        // rememberedSeasonEpisode() does.
        QCOMPARE(remembered.first().bangumiId.value_or(QString()), QStringLiteral("B30"));
        QCOMPARE(remembered.first().seasonId.value_or(QString()), QStringLiteral("S1"));
        QCOMPARE(remembered.first().episodeIndex.value_or(-1), 3);
    } else {
        QCOMPARE(m->choices()->lastDanmu()->type, int(LastDanmu::Off));
        QVERIFY(m->choices()->readDanmuRemembers().isEmpty());
    }
}

// Two choices are made back to back, and the first one's comments are held until the second has
// loaded. The later choice must keep the track, and the late comments must not reach the page, so
// there is one load signal in total.
void TestDanmuManager::secondChoiceWins()
{
    const QString late = QStringLiteral("first choice");
    _server->on("GET", "/dm1/api/v2/comment/1", signedService(commentAnswer(1).withHold(late)));
    _server->on("GET", "/dm1/api/v2/comment/2", signedService(commentAnswer(2)));
    auto m = makeManager(searchOnly());
    m->initDanmu(QString(), episode("f1", "Film", "", std::nullopt, std::nullopt), source());
    DanmuAnime hit;
    hit.animeTitle = QStringLiteral("Film");
    hit.danmuUrl = DanmuUrl{"Service 1", dm(1)};
    DanmuEpisode first{1, QStringLiteral("One"), QString()};
    DanmuEpisode second{2, QStringLiteral("Two"), QString()};
    QSignalSpy loads(m.get(), &DanmuManager::load);
    m->loadSearchDanmu(hit, first);
    m->loadSearchDanmu(hit, second);
    settle(*m);
    // The first choice's comments arrive after the second choice has loaded.
    QTRY_VERIFY2_WITH_TIMEOUT(_server->heldCount(late) == 1, "the first choice's call to reach the service", 10000);
    int finished = 0;
    QObject watch;
    connect(_repository->danmuClient(), &HttpClient::requestFinished, &watch, [&finished] { ++finished; });
    QCOMPARE(_server->release(late), 1);
    QTRY_VERIFY2_WITH_TIMEOUT(finished == 1, "the first choice's late comments to reach the player", 10000);
    settle(*m);
    const auto dandan = trackOf(*m, DanmuTrack::Dandan);
    QCOMPARE(dandan->title, QStringLiteral("Film - Two"));
    QCOMPARE(dandan->count, 2);
    QVERIFY(dandan->selected);
    QCOMPARE(loads.count(), 1);
}

// ---- converting large answers -------------------------------------------------------------------

void TestDanmuManager::conversionLeavesTheGuiThreadFree_data()
{
    QTest::addColumn<bool>("service");
    QTest::newRow("media server plug-in") << false;
    QTest::newRow("service comments") << true;
}

// Reading the answer and writing the comment file happen on the worker pool: with every worker
// busy, the answer is in but the track still loading, and the file comes once a worker is free.
void TestDanmuManager::conversionLeavesTheGuiThreadFree()
{
    QFETCH(bool, service);
    const int n = 5000;
    // What the comment file must contain, built from the same generated comments that the server
    // sends. For the plug-in the text prefix has to be "bili", because embyAnswer() starts each
    // text with the source name.
    QList<DanmuComment> sent;
    if (service) {
        _server->onPrefix("GET", "/emby/api/danmu/", FakeResponse::of(404));
        _server->on("POST", "/dm1/api/v2/match", signedService(matchAnswer(true, 1, 11, "Film", "Film")));
        _server->on("GET", "/dm1/api/v2/comment/11", signedService(commentAnswer(n)));
        sent = DanmuData::fromJson(QJsonObject{{"comments", comments(n)}}).comments;
    } else {
        _server->onPrefix("GET", "/emby/api/danmu/", embyAnswer({{"bili", n}}));
        sent = DanmuData::fromJson(QJsonObject{{"comments", comments(n, "bili")}}).comments;
    }
    const DanmuTrack::DanmuTrackType kind = service ? DanmuTrack::Dandan : DanmuTrack::Emby;
    auto m = makeManager(config(service ? 1 : 0));
    // Saves the kind under test as the last choice in the saved numbering, 0 or 1, so that its
    // track is selected once it is ready.
    m->settings()->setValue("lastDanmu", QVariantMap{{"type", service ? 0 : 1}});
    QSignalSpy loads(m.get(), &DanmuManager::load);
    const QString commentsPath = service ? QStringLiteral("/api/v2/comment/11") : QStringLiteral("/emby/api/danmu/");
    bool answered = false;
    HttpClient *client = service ? _repository->danmuClient() : _repository->embyClient();
    connect(client, &HttpClient::requestFinished, m.get(), [&](const QString &url, const HttpClient::HttpResponse &) {
        // The service client also reports the match request. Only the address with the comment
        // path counts as the answer awaited here, and once set the flag stays set.
        answered = answered || url.contains(commentsPath);
    });

    PoolHold pool;
    // The workers have to be taken before the run starts; a free one could finish the conversion
    // before the loading state is looked at.
    QVERIFY(pool.hold());
    m->initDanmu(_server->url("/stream").toString(), episode("f1", "Film", "", std::nullopt, std::nullopt),
                 source());
    QTRY_VERIFY2_WITH_TIMEOUT(answered, "the comments to arrive", 10000);
    QCOMPARE(trackOf(*m, kind)->state, DanmuTrackStateEnum::Loading);
    QCOMPARE(loads.count(), 0);

    pool.release();
    settle(*m);
    const auto track = trackOf(*m, kind);
    QVERIFY(track && track->selected);
    QCOMPARE(track->count, n);
    // Compared byte for byte with the document built directly, so encoding, order and escaping of
    // all 5000 comments are covered.
    QCOMPARE(readFile(track->filePath), buildDanmuXml(sent)->toUtf8());
    QCOMPARE(loads.last().at(0).toString(), DanmuFileRegistry::localUrl(track->filePath).toString());
}

void TestDanmuManager::answersConvertAsBefore_data()
{
    QTest::addColumn<QByteArray>("answer");

    QJsonArray large;
    // Varies time, kind, colour and text. For i = 8 the fields are "8.8,1,63352,u8"; for i = 7 the
    // kind is 5 instead of 1. Every third text has Chinese characters, an emoji and a tab, and the
    // others have characters that XML must escape. The largest product, 49,999 * 7919 =
    // 395,942,081, still fits an int.
    for (int i = 0; i < 50000; ++i) {
        large.append(QJsonObject{{"p", QStringLiteral("%1.%2,%3,%4,u%5").arg(i % 1440).arg(i % 97).arg(i % 7 ? 1 : 5).arg(i * 7919 % 16777216).arg(i)},
                                 {"m", i % 3 ? QStringLiteral("comment <%1> & \"more\"").arg(i) : QString::fromUtf8("弹幕 %1 😀\t").arg(i)}});
    }
    const auto answer = [](const QJsonArray &sources) {
        return QJsonDocument(QJsonObject{{"data", sources}}).toJson(QJsonDocument::Compact);
    };
    QTest::newRow("50,000 comments")
        << answer({QJsonObject{{"source", "big"}, {"danmuEvents", large}}, QJsonObject{{"source", "small"}, {"danmuEvents", comments(3)}}});
    // Mixes entries of the wrong type with usable ones: a number as p, a number as m, a plain
    // string in the list, control characters in a text and a p without its usual fields. One odd
    // entry must be treated the same way by the manager and by the direct conversion.
    QTest::newRow("comments of odd kinds") << answer({QJsonObject{
        {"source", "odd"},
        {"danmuEvents", QJsonArray{QJsonObject{{"p", 1}, {"m", "number p"}}, QJsonObject{{"p", "1,1,1"}, {"m", 5}}, "not an object", QJsonObject{{"p", "2,1,0"}, {"m", QString::fromUtf8("\x01<i>\x7f")}}, QJsonObject{{"p", "x"}, {"m", "only this"}}}}}});
    QTest::newRow("a source that is not an object") << answer({7, QJsonObject{{"source", "s"}}});
    QTest::newRow("no text anywhere") << answer({QJsonObject{{"source", "empty"},
                                                             {"danmuEvents", QJsonArray{QJsonObject{{"p", "1,1,1"}}}}}});
    // From here on the answer itself has the wrong shape: an object where the list belongs, a list
    // at the top, text that is cut off, and a byte that is not valid UTF-8 inside otherwise
    // complete JSON.
    QTest::newRow("sources not a list") << QByteArray(R"({"data":{"source":"x"}})");
    QTest::newRow("a list, not an object") << QByteArray(R"([{"data":[]}])");
    QTest::newRow("not JSON") << QByteArray(R"({"data":[{"source":"cut")");
    QTest::newRow("broken UTF-8") << QByteArray("{\"data\":[{\"source\":\"s\",\"danmuEvents\":[{\"p\":\"1\",\"m\":\"\xff\"}]}]}");
}

// Whatever the plug-in answers, the tracks and their files are what the conversion described for
// comment files gives: the answer read into its records, each source's document, as UTF-8.
void TestDanmuManager::answersConvertAsBefore()
{
    QFETCH(QByteArray, answer);
    _server->onPrefix("GET", "/emby/api/danmu/", FakeResponse::json(answer));
    auto m = makeManager(config(0));
    m->initDanmu(_server->url("/stream").toString(), episode("f1", "Film", "", std::nullopt, std::nullopt),
                 source());
    settle(*m);

    // The expected records are read from the raw bytes through the client's own response type, so
    // a damaged answer is judged by the same reading rules and the rows need no expected values of
    // their own.
    HttpClient::HttpResponse response;
    response.body = answer;
    const EmbyDanmuData expected = EmbyDanmuData::fromJson(response.toJsonObject());
    QList<DanmuTrack> tracks;
    for (const DanmuTrack &t : m->danmuTracks()) {
        if (t.type == DanmuTrack::Emby)
            tracks.append(t);
    }
    // The number of tracks is compared first, since the loop takes the expected source at the same
    // index. It also means that the tracks keep the order of the sources.
    QCOMPARE(tracks.size(), expected.data.size());
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const EmbyDanmuSource &source = expected.data.at(i);
        // No document means that the source had nothing to write. Such a source is still a
        // successful track, with count 0 and no file path.
        const std::optional<QString> document = buildDanmuXml(source.danmuEvents);
        QCOMPARE(tracks[i].state, DanmuTrackStateEnum::Success);
        QCOMPARE(tracks[i].title, QStringLiteral("Film - ") + source.source);
        QCOMPARE(tracks[i].source, source.source);
        QCOMPARE(tracks[i].count, document ? DanmuManager::countDanmu(*document) : 0);
        QCOMPARE(tracks[i].filePath.isEmpty(), !document);
        if (document)
            QCOMPARE(readFile(tracks[i].filePath), document->toUtf8());
    }
    // Only sources with usable comments may have a file, so the manager's list of files can be
    // shorter than its list of tracks.
    QCOMPARE(m->danmuFiles().size(), qsizetype(std::count_if(expected.data.cbegin(), expected.data.cend(), [](const EmbyDanmuSource &s) { return hasDanmuElements(s.danmuEvents); })));
}

void TestDanmuManager::managerGoneDuringConversion_data()
{
    QTest::addColumn<bool>("whileWriting");
    QTest::newRow("while the answer is read") << false;
    QTest::newRow("while the file is written") << true;
}

// The player may end while a worker still converts: the work finishes without the manager and
// leaves no comment file behind.
void TestDanmuManager::managerGoneDuringConversion()
{
    QFETCH(bool, whileWriting);
    _server->onPrefix("GET", "/emby/api/danmu/", embyAnswer({{"bili", 2000}}));
    auto m = makeManager(config(0));
    m->settings()->setValue("lastDanmu", QVariantMap{{"type", 1}});
    bool answered = false;
    connect(_repository->embyClient(), &HttpClient::requestFinished, m.get(),
            [&answered](const QString &, const HttpClient::HttpResponse &) { answered = true; });

    // One worker, held: what the manager hands to the pool queues behind the holders, in order.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // With a single worker, jobs run strictly one after another in the order they were queued,
    // which lets the test stop the work at an exact point. The guard below puts the old number
    // back even when a check returns early, because PoolHold reads that number.
    pool->setMaxThreadCount(1);
    const auto restore = qScopeGuard([pool, threads] { pool->setMaxThreadCount(threads); });
    // Started counts the holders that are running; first and second each keep one holder waiting
    // until the test lets it go.
    QSemaphore started, first, second;
    pool->start([&] {
        started.release();
        first.acquire();
    });
    QVERIFY(started.tryAcquire(1, 10000));

    m->initDanmu(_server->url("/stream").toString(), episode("f1", "Film", "", std::nullopt, std::nullopt),
                 source());
    QTRY_VERIFY2_WITH_TIMEOUT(answered, "the comments to arrive", 10000);
    if (whileWriting) {
        // The second holder queues behind the job that reads the answer. When it starts, the
        // reading is done, and the job that writes the file can only line up behind it. The
        // manager is then destroyed with the writing still waiting.
        pool->start([&] {
            started.release();
            second.acquire();
        });
        first.release();
        QVERIFY(started.tryAcquire(1, 10000));     // the answer has been read
        QTRY_COMPARE(m->danmuFiles().size(), 1);   // its file waits for the worker
        m.reset();
        second.release();
    } else {
        // The manager goes first and the worker is freed afterwards, so the reading itself takes
        // place without a manager.
        m.reset();
        first.release();
    }
    // All jobs have to be finished before the folder is looked at. The holders also use semaphores
    // that are local to this function.
    QVERIFY(pool->waitForDone(10000));
    // The continuations come back to a manager that is gone.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Looks for comment files by the beginning of their name, so other things in the cache folder
    // don't matter.
    QCOMPARE(QDir(_dirs->filePath("cache")).entryList({QStringLiteral("Zelvo_Danmaku_*")}, QDir::Files), QStringList());
}

// ---- local files, reset, end of the run --------------------------------------------------------

void TestDanmuManager::localFileResetAndCleanup()
{
    _server->on("POST", "/dm1/api/v2/match", signedService(matchAnswer(true, 1, 11, "Film", "Film")));
    _server->on("GET", "/dm1/api/v2/comment/11", signedService(commentAnswer(2)));
    auto m = makeManager(config());
    m->initDanmu(_server->url("/stream").toString(), episode("f1", "Film", "", std::nullopt, std::nullopt),
                 source());
    settle(*m);
    const QString written = trackOf(*m, DanmuTrack::Dandan)->filePath;
    QVERIFY(QFile::exists(written));
    // A local file isn't a kind that later items could use, so choosing one must leave the saved
    // kind at this value.
    const int savedBefore = m->choices()->lastDanmu()->type;

    QSignalSpy loads(m.get(), &DanmuManager::load);
    m->loadLocalDanmu(QUrl::fromLocalFile(_dirs->filePath("missing.xml")));
    // A file that doesn't exist is turned down without touching the page: what is shown stays, and
    // no empty load is sent.
    QCOMPARE(loads.count(), 0);

    const QString mine = _dirs->filePath("mine.xml");
    QFile file(mine);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<i><d p=\"1,1,25,0\">a</d><d p=\"2,1,25,0\">b</d></i>");
    file.close();
    // Local files need no waiting: the track is listed, selected and sent to the page when the
    // call returns. The file was closed before, so its content is complete on disk.
    m->loadLocalDanmu(QUrl::fromLocalFile(mine));
    const auto local = trackOf(*m, DanmuTrack::Local);
    QVERIFY(local && local->selected);
    QCOMPARE(local->count, 2);
    QCOMPARE(local->title, QStringLiteral("mine.xml"));
    QCOMPARE(loads.last().at(0).toString(), DanmuFileRegistry::localUrl(mine).toString());
    // The page gets a "local:" address instead of the path, and the registry is where the file
    // behind such an address is entered.
    QVERIFY(DanmuFileRegistry::instance().isRegistered(mine));
    QCOMPARE(m->choices()->lastDanmu()->type, savedBefore);

    // This is the manager's own reset(), which empties the list down to off and sends an empty
    // address so that the page drops its comments. The m.reset() further down belongs to the
    // unique_ptr and destroys the manager.
    m->reset();
    QCOMPARE(describe(m->danmuTracks()), QStringLiteral("0/2*"));
    QCOMPARE(loads.last().at(0).toString(), QString());

    // The end of the run removes the files it wrote, never the user's.
    m.reset();
    QVERIFY(!QFile::exists(written));
    QVERIFY(QFile::exists(mine));
}

// The page may report ready only after a track was chosen: it still gets that track's comments,
// once, and a later report of readiness loads nothing again.
void TestDanmuManager::trackChosenBeforeThePageIsReady()
{
    auto m = makeManager(config());
    const QString mine = _dirs->filePath("early.xml");
    QFile file(mine);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<i><d p=\"1,1,25,0\">a</d></i>");
    file.close();
    m->loadLocalDanmu(QUrl::fromLocalFile(mine));
    QVERIFY(!m->isJsInitialized());

    // Made after the choice, so the count starts with the page's first report of readiness.
    QSignalSpy loads(m.get(), &DanmuManager::load);
    m->jsInitialized();
    QCOMPARE(loads.count(), 1);
    QCOMPARE(loads.at(0).at(0).toString(), DanmuFileRegistry::localUrl(mine).toString());
    // Settings are sent again with each report of readiness, but the waiting track is handed over
    // only once.
    m->jsInitialized();
    QCOMPARE(loads.count(), 1);
}

// The comments arrive but can't be stored. The track must stay in the list with its count and
// state, while neither the run nor a later choice by hand may send the page an address without a
// file behind it.
void TestDanmuManager::unwritableCacheKeepsTheTrack()
{
    // The cache folder's place is taken by a plain file: no comment file can be written.
    const QString blocked = _dirs->filePath("blocked");
    QFile plain(blocked);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Replaces the folder set by init() and has to come before the run that writes. The next
    // init() sets the variable again, so other rows aren't affected.
    qputenv("CACHE_DIR", blocked.toUtf8());
    _server->onPrefix("GET", "/emby/api/danmu/", embyAnswer({{"bili", 3}}));
    QSignalSpy errors(InfoBarHelper::instance(), &InfoBarHelper::showErrorMessage);
    auto m = makeManager(config(0));
    // The media server is the saved choice, so its track would normally be selected. That it stays
    // unselected is due to the missing file alone.
    m->settings()->setValue("lastDanmu", QVariantMap{{"type", 1}});
    QSignalSpy loads(m.get(), &DanmuManager::load);
    m->initDanmu(_server->url("/stream").toString(), episode("f1", "Film", "", std::nullopt, std::nullopt),
                 source());
    settle(*m);

    // The source is listed with its count but no file, and is not chosen.
    const auto emby = trackOf(*m, DanmuTrack::Emby);
    QVERIFY(emby);
    QCOMPARE(emby->state, DanmuTrackStateEnum::Success);
    QCOMPARE(emby->count, 3);
    QVERIFY(emby->filePath.isEmpty());
    QVERIFY(!emby->selected);
    QCOMPARE(loads.count(), 0);
    // The failure is reported once, as an error and not as one of the warnings that _warnings
    // collects.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(0).toString(), QStringLiteral("Open danmaku file failed"));
    // Choosing it shows nothing rather than a broken address.
    m->setDanmuTrack(*emby);
    QCOMPARE(loads.last().at(0).toString(), QString());
}

// Runs the tests under a QCoreApplication: network answers, timers and queued signals need its
// event loop, but no window system is required. The .moc include below is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDanmuManager)
#include "tst_danmumanager.moc"
