/*
 * Drives the settings, skip and danmaku search dialogs and the skip button as real QML, loaded
 * from the source tree into one shared engine. Each test puts a singleton manager into a known
 * state, opens the QML, acts on it through synthetic clicks, property writes or manager calls, and
 * then checks the manager, the messages written for the app or the requests a loopback server
 * received. The managers outlive a single test, so every test sets or resets their state before
 * relying on it. Dialogs destroy themselves on closing, which the tests observe through a QPointer
 * that turns null.
 */
#include "danmucredentials.h"
#include "danmumanager.h"
#include "fakehttpserver.h"
#include "mpvplayer.h"
#include "playbackdata.h"
#include "playerconfig.h"
#include "qmlregistration.h"
#include "skipintrooutromanager.h"
#include "stdoutmessenger.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTest>

#include "../danmumanager/danmufixture.h"

// The player's settings dialogs with the real managers and player object: what closing and
// confirming store and report, and the danmaku search against a loopback danmaku service.
class TestPlayerDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { _engine.reset(); }
    // Qt Test runs init and cleanup around every data row, not just every function, so each row
    // gets its own folders and an empty message buffer.
    void init();
    void cleanup();

    void danmuConfirmReportsOnlyDanmaku();
    void skipDialogSavesOnEveryClose_data();
    void skipDialogSavesOnEveryClose();
    void danmuSearchPagesAndLoads();
    void skipButtonShowsItsState_data();
    void skipButtonShowsItsState();

private:
    // Returns null when the QML cannot be created. The window belongs to the QML engine
    // afterwards: hold it in a QPointer and do not delete it.
    QQuickWindow *openDialog(const QString &file, QObject *player);
    // Searches the visual tree: items made by loaders and repeaters are not QObject children.
    static QQuickItem *find(QQuickItem *item, const QString &name)
    {
        // Depth first, with the item itself tested before its children, so the first match in
        // child order wins when a name occurs twice.
        if (item->objectName() == name)
            return item;
        const QList<QQuickItem *> children = item->childItems();
        for (QQuickItem *c : children) {
            if (QQuickItem *hit = find(c, name))
                return hit;
        }
        return nullptr;
    }
    // Accepts a null window, so a polling check can call it before the item exists and gets null
    // instead of a crash.
    QQuickItem *child(QQuickWindow *window, const QString &name) const
    {
        return window ? find(window->contentItem(), name) : nullptr;
    }
    // Sends a real mouse click to the item's centre in window coordinates: an 80 by 30 item at
    // (100, 50) is clicked at (140, 65). The item must be non-null and already placed in a window.
    static void click(QQuickItem *item)
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(item->window(), Qt::LeftButton, {}, centre.toPoint());
    }
    QList<QJsonObject> messages(const QString &type) const;

    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QTemporaryDir> _dirs;
    // Receives what the messenger writes during a test. It is attached in init, detached in
    // cleanup and parsed by messages().
    QBuffer _output;
};

void TestPlayerDialogs::initTestCase()
{
    // The types have to be registered before the first QML file that uses them is loaded.
    registerPlayerQmlTypes();
    // One engine for the whole run: the managers are singleton instances of one engine.
    _engine = std::make_unique<QQmlEngine>();
    _engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Installing a translator does not hand over ownership, so the test object is its parent. If
    // the file does not load, nothing is installed and the texts stay in their source language.
    auto *translator = new QTranslator(this);
    if (translator->load(QStringLiteral(":/translations/ZelvoPlayer_en_US.qm")))
        QCoreApplication::installTranslator(translator);
}

void TestPlayerDialogs::init()
{
    _dirs = std::make_unique<QTemporaryDir>();
    QVERIFY(_dirs->isValid());
    // Both variables point into this row's temporary folder, so files placed through them vanish
    // with it and do not reach the next row.
    qputenv("CONFIG_DIR", _dirs->filePath("config").toUtf8());
    qputenv("CACHE_DIR", _dirs->filePath("cache").toUtf8());
    // QBuffer refuses setData while it is open, and opening it write-only does not empty it.
    // Clearing first is therefore what drops the messages of the row before.
    _output.setData(QByteArray());
    _output.open(QIODevice::WriteOnly);
    StdoutMessenger::setDevice(&_output);
}

void TestPlayerDialogs::cleanup()
{
    // Detached before the buffer closes, so that a late message is not written to a closed device.
    StdoutMessenger::setDevice(nullptr);
    _output.close();
    _dirs.reset();
}

QQuickWindow *TestPlayerDialogs::openDialog(const QString &file, QObject *player)
{
    // A local file is loaded synchronously, so the component can create its object right away
    // without waiting for a status change.
    QQmlComponent component(_engine.get(), QUrl::fromLocalFile(QStringLiteral(ZELVO_SOURCE_DIR "/player/qml/") + file));
    // The dialog gets its input as one map named argument. Passing it as an initial property makes
    // it available before the dialog's bindings are first evaluated.
    QVariantMap argument{{"player", QVariant::fromValue(player)}};
    QObject *object = component.createWithInitialProperties({{"argument", argument}});
    if (!object) {
        qWarning() << component.errorString();
        return nullptr;
    }
    // As the router's windows: the dialog destroys itself when it closes.
    QQmlEngine::setObjectOwnership(object, QQmlEngine::JavaScriptOwnership);
    auto *window = qobject_cast<QQuickWindow *>(object);
    window->show();
    return window;
}

// Parses the captured output line by line. The empty piece after the last newline and lines that
// are not JSON objects give an empty object, whose type matches no real type name, so they drop
// out.
QList<QJsonObject> TestPlayerDialogs::messages(const QString &type) const
{
    QList<QJsonObject> out;
    for (const QByteArray &line : _output.data().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value("type").toString() == type)
            out.append(o);
    }
    return out;
}

// Confirm reports the layer's current settings once, as a settings message that carries nothing
// but the danmaku part, and closes the dialog.
void TestPlayerDialogs::danmuConfirmReportsOnlyDanmaku()
{
    MpvPlayer player;
    DanmuManager *manager = DanmuManager::instance(QCoreApplication::instance());
    // The manager is shared by all tests, so the default configuration is put in place before the
    // dialog reads it.
    manager->setDanmuConfig(DanmuConfig{});
    QPointer<QQuickWindow> window = openDialog(QStringLiteral("DanmuSettings.qml"), &player);
    QVERIFY(window);
    QTRY_VERIFY(child(window, "maxTopLinesSlider"));   // the body comes once the window shows
    QQuickItem *topLines = child(window, "maxTopLinesSlider");
    QVERIFY(topLines);
    // The change goes to the manager and not to the slider, which shows that the open dialog
    // follows changes made elsewhere.
    manager->updateMaxTopLines(6);
    QCOMPARE(topLines->property("value").toInt(), 6);   // the slider follows the manager
    QCOMPARE(child(window, "maxTopLinesLabel")->property("text").toString(), QStringLiteral("6"));
    manager->updateOpacity(0.5);
    QCOMPARE(child(window, "opacityLabel")->property("text").toString(), QStringLiteral("50%"));
    // Changing values alone sends nothing; the single message counted below must come from the
    // confirm click.
    QVERIFY(messages("updatePlayerConfig").isEmpty());

    click(child(window, "confirmButton"));
    QTRY_VERIFY(window.isNull());
    const QList<QJsonObject> sent = messages("updatePlayerConfig");
    QCOMPARE(sent.size(), 1);
    const QJsonObject data = sent.first().value("data").toObject();
    // Comparing the whole key list, rather than looking for one key, is what proves that no other
    // setting travels along.
    QCOMPARE(data.keys(), QStringList{"danmuConfig"});
    QCOMPARE(data.value("danmuConfig").toObject().value("maxTopLines").toInt(), 6);
}

void TestPlayerDialogs::skipDialogSavesOnEveryClose_data()
{
    QTest::addColumn<bool>("byConfirm");
    QTest::newRow("Confirm button") << true;
    QTest::newRow("window's close action") << false;
}

// Every way of closing stores the six values for the playing series and season.
void TestPlayerDialogs::skipDialogSavesOnEveryClose()
{
    QFETCH(bool, byConfirm);
    SkipIntroOutroManager *manager = SkipIntroOutroManager::instance(QCoreApplication::instance());
    // The values are stored for the playing item's series and season.
    FakeHttpServer server;
    QVERIFY(server.listen());
    QtPlaybackData data;
    data.embyServerUrl = server.baseUrl().toString();
    data.item.Id = QStringLiteral("e1");
    data.item.SeriesId = QStringLiteral("series-1");
    data.item.SeasonId = QStringLiteral("season-1");
    data.item.ParentIndexNumber = 1;
    data.item.IndexNumber = 1;
    // No picture or sound is needed: libmpv's own video window would open on the test display.
    data.configDir = _dirs->filePath(QStringLiteral("mpv"));
    QVERIFY(QDir().mkpath(data.configDir));
    // Written before the player is constructed, because libmpv reads its configuration file while
    // it initialises.
    QFile conf(data.configDir + QStringLiteral("/mpv.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("vo=null\nao=null\n");
    conf.close();
    MpvPlayer player(PlayerConfig{}, data);
    QCOMPARE(MpvPlayer::current(), &player);
    // The row before has saved values in this same manager; without the reset the dialog would not
    // start from the defaults.
    manager->reset();
    QVERIFY(!manager->hasSkipIntroOutro());

    QPointer<QQuickWindow> window = openDialog(QStringLiteral("SkipIntroOutroSettings.qml"), &player);
    QVERIFY(window);
    QTRY_VERIFY(child(window, "skipIntroSwitch"));
    // A season without saved settings: both blocks hidden, the defaults in place.
    QCOMPARE(child(window, "introBlock")->isVisible(), false);
    QCOMPARE(window->property("introEnd").toInt(), 90);
    QCOMPARE(window->property("outroDuration").toInt(), 90);
    QCOMPARE(window->property("skipMode").toInt(), 0);

    click(child(window, "skipIntroSwitch"));
    QVERIFY(window->property("skipIntro").toBool());
    QTRY_VERIFY(child(window, "introBlock")->isVisible());
    // The three values differ from what the dialog started with (95 against 90, mode 1 against 0),
    // so finding them in the manager proves that the dialog stored them. The outro is left alone
    // to show that untouched values are stored too.
    window->setProperty("introStart", 12);
    window->setProperty("introEnd", 95);
    window->setProperty("skipMode", 1);

    if (byConfirm)
        click(child(window, "confirmButton"));
    else
        window->close();
    QTRY_VERIFY(window.isNull());
    // Checked without waiting: by the time the window is gone, the values must already be saved.
    QVERIFY(manager->hasSkipIntroOutro());
    const SkipIntroOutro saved = manager->getSkipIntroOutro();
    QCOMPARE(saved.skipIntro, true);
    QCOMPARE(saved.introStart, 12);
    QCOMPARE(saved.introEnd, 95);
    QCOMPARE(saved.skipOutro, false);
    QCOMPARE(saved.outroDuration, 90);
    QCOMPARE(int(saved.skipMode), 1);
    manager->reset();
}

// First opening searches for the series name; a hit shows its episodes; Back returns to the hits;
// choosing an episode closes the window and its comments become the selected track.
void TestPlayerDialogs::danmuSearchPagesAndLoads()
{
    using namespace danmutest;
    DanmuCredentials::setOverride(DanmuCredentials{AppId, AppSecret});
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.on("GET", "/stream", FakeResponse::of(200, QByteArray(4096, 'v')));
    QJsonArray animes;
    // The two ids differ on purpose: the episode request is built from bangumiId, so this hit
    // leads to /bangumi/bA and not to its animeId 1. The title carries markup, and the second hit
    // has no type description.
    animes.append(QJsonObject{{"animeId", 1}, {"bangumiId", "bA"}, {"animeTitle", "<b>Show</b> A"}, {"episodeCount", 2}, {"typeDescription", "TV"}});
    animes.append(QJsonObject{{"animeId", 2}, {"bangumiId", "bB"}, {"animeTitle", "Show B"}, {"episodeCount", 1}});
    server.on("GET", "/dm/api/v2/search/anime",
              signedService(FakeResponse::json(QJsonObject{{"success", true}, {"animes", animes}})));
    QJsonArray episodes;
    episodes.append(QJsonObject{{"episodeId", 1001}, {"episodeTitle", "Ep 1"}});
    episodes.append(QJsonObject{{"episodeId", 1002}, {"episodeTitle", "Ep 2"}});
    server.on("GET", "/dm/api/v2/bangumi/bA",
              signedService(FakeResponse::json(QJsonObject{
                  {"success", true}, {"bangumi", QJsonObject{{"animeTitle", "Show A"}, {"episodes", episodes}}}})));
    // Answers only for episode 1002, the second in the list, with four comments; the track check
    // at the end looks for that count.
    server.on("GET", "/dm/api/v2/comment/1002", signedService(commentAnswer(4)));

    DanmuManager *manager = DanmuManager::instance(QCoreApplication::instance());
    DanmuConfig config;
    config.enable = false;   // no loading run: only the manual search
    config.urls.append(DanmuUrl{QString(), server.baseUrl().toString() + QStringLiteral("/dm/")});
    manager->setDanmuConfig(config);
    // Has to run before the dialog opens: the series name "Show" given here is the keyword the
    // dialog starts with.
    manager->initDanmu(server.url("/stream").toString(), episode("e1", "Pilot", "Show", 1, 1, "S1"), source());

    MpvPlayer player;
    QPointer<QQuickWindow> window = openDialog(QStringLiteral("DanmuSearch.qml"), &player);
    QVERIFY(window);
    QTRY_VERIFY(child(window, "keywordBox"));
    QCOMPARE(child(window, "keywordBox")->property("text").toString(), QStringLiteral("Show"));
    // Nothing has been clicked yet, so this one request comes from the opening itself.
    QTRY_COMPARE(server.requestsTo("/dm/api/v2/search/anime").size(), 1);
    QCOMPARE(server.requestsTo("/dm/api/v2/search/anime").first().queryItemValues("keyword").value(0),
             QStringLiteral("Show"));
    // The row is looked up again on each poll, with the null check first, since it does not exist
    // until the answer has been turned into rows.
    QTRY_VERIFY(child(window, "animeRow0") && child(window, "animeRow0")->isVisible());
    QVERIFY(child(window, "animeRow1"));
    // Each hit's cover is a rounded picture (radius 10; the mask itself needs OpenGL, see
    // tst_roundedpictures).
    QCOMPARE(child(window, "animeCover0")->property("radius").toInt(), 10);
    // An undeclared property reads as an invalid variant, so this checks that the cover has the
    // property, whatever its value.
    QVERIFY(child(window, "animeCover0")->property("rounded").isValid());
    QCOMPARE(child(window, "footerButton")->property("text").toString(), QStringLiteral("Cancel"));

    click(child(window, "animeRow0"));
    QTRY_COMPARE(server.requestsTo("/dm/api/v2/bangumi/bA").size(), 1);
    QTRY_VERIFY(child(window, "episodeButton1") && child(window, "episodeButton1")->isVisible());
    QCOMPARE(child(window, "footerButton")->property("text").toString(), QStringLiteral("Back"));

    // Back: the hits as they were, without a new search.
    click(child(window, "footerButton"));
    QTRY_COMPARE(child(window, "footerButton")->property("text").toString(), QStringLiteral("Cancel"));
    QTRY_VERIFY(child(window, "animeRow0") && child(window, "animeRow0")->isVisible());
    QCOMPARE(server.requestsTo("/dm/api/v2/search/anime").size(), 1);

    QTest::qWait(150);   // the page's fade
    click(child(window, "animeRow0"));
    // The count goes from 1 to 2: choosing the hit again fetches its episodes anew, while the
    // search above stayed at one request.
    QTRY_COMPARE(server.requestsTo("/dm/api/v2/bangumi/bA").size(), 2);
    QTRY_VERIFY(child(window, "episodeButton1") && child(window, "episodeButton1")->isVisible());
    QTest::qWait(150);   // the page's fade
    // Buttons are numbered from 0, so episodeButton1 is the second episode, id 1002.
    click(child(window, "episodeButton1"));
    QTRY_VERIFY(window.isNull());
    QTRY_COMPARE(server.requestsTo("/dm/api/v2/comment/1002").size(), 1);
    // Polled, because the comments arrive after the window has closed. One and the same track must
    // have the type, be selected and hold all four comments.
    QTRY_VERIFY([&] {
        for (const DanmuTrack &t : manager->danmuTracks()) {
            if (t.type == DanmuTrack::Dandan && t.selected && t.count == 4)
                return true;
        }
        return false;
    }());
    DanmuCredentials::setOverride(std::nullopt);
}

// The functions defined below still run: Qt Test finds test slots through the class's meta-object,
// not by their place before or after main.
QTEST_MAIN(TestPlayerDialogs)
void TestPlayerDialogs::skipButtonShowsItsState_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("position");
    // The object name of the one button expected to be visible, empty when neither should be.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("text");
    const int button = SkipIntroOutroModeEnum::ShowSkipButton;
    const int autoSkip = SkipIntroOutroModeEnum::AutoSkip;
    // Positions are seconds against an intro of 30 to 90 and an outro of 1320 to 1440. The button
    // rows lie inside a segment (40, 1330); the countdown rows lie four seconds ahead of one (26
    // before 30, 1316 before 1320).
    QTest::newRow("before the intro") << button << 10 << QString() << QString();
    QTest::newRow("intro button") << button << 40 << "skipButton" << QStringLiteral("跳过片头");
    QTest::newRow("outro button") << button << 1330 << "skipButton" << QStringLiteral("跳过片尾");
    QTest::newRow("intro countdown") << autoSkip << 26 << "countdownButton" << QStringLiteral("5s后跳过片头，点击取消");
    QTest::newRow("outro countdown") << autoSkip << 1316 << "countdownButton" << QStringLiteral("5s后跳过片尾，点击取消");
}

// The skip button as the playing position takes it through its states: made while there is
// nothing to skip (it has no size then), it shows the button or the countdown with its words once
// the position lies in an intro or outro.
void TestPlayerDialogs::skipButtonShowsItsState()
{
    QFETCH(int, mode);
    QFETCH(int, position);
    QFETCH(QString, shown);
    QFETCH(QString, text);
    // Ticks in one second, so the intro's start of 30 * tick is 300000000. The run time of 1440
    // seconds matches the duration passed to updatePosition.
    constexpr qint64 tick = 10000000;
    SkipIntroOutroManager *manager = SkipIntroOutroManager::instance(QCoreApplication::instance());
    manager->reset();
    SkipIntroOutroManager::Sources sources;
    sources.config.introSkipMode = SkipIntroOutroModeEnum::Value(mode);
    // A series of its own: nothing saved for it overrides the server's segments.
    sources.item.Id = QStringLiteral("e7");
    sources.item.SeriesId = QStringLiteral("series-7");
    sources.item.SeasonId = QStringLiteral("season-7");
    sources.item.ParentIndexNumber = 1;
    sources.item.RunTimeTicks = 1440 * tick;
    sources.segments = QList<MediaSegment>{MediaSegment{QStringLiteral("Intro"), 30 * tick, 90 * tick},
                                           MediaSegment{QStringLiteral("Outro"), 1320 * tick, 1440 * tick}};
    manager->resolve(sources);
    const auto hasNext = [] { return true; };
    // Second 5 is well ahead of the intro in either mode, so the item below is created while the
    // state is idle.
    manager->updatePosition(5, 1440, hasNext);
    QCOMPARE(manager->getSkipIntroOutroState(), SkipIntroOutroStateEnum::Idle);

    // Declared before the item, so it is destroyed after it; the item's visual parent outlives it.
    QQuickWindow window;
    window.resize(640, 360);
    QQmlComponent component(_engine.get(), QUrl::fromLocalFile(QStringLiteral(ZELVO_SOURCE_DIR "/player/qml/SkipIntroOutroButton.qml")));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *root = qobject_cast<QQuickItem *>(object.get());
    // Sets the visual parent only. The unique_ptr keeps ownership of the item.
    root->setParentItem(window.contentItem());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(root->width(), 0.0);

    manager->updatePosition(position, 1440, hasNext);
    // Both buttons must exist in every state, and only their visibility may differ. With no name
    // expected, the comparison demands that both are hidden.
    for (const QString &name : {QStringLiteral("skipButton"), QStringLiteral("countdownButton")}) {
        QQuickItem *button = find(root, name);
        QVERIFY(button);
        QCOMPARE(button->isVisible(), name == shown);
        if (name == shown)
            QCOMPARE(button->property("text").toString(), text);
    }
    // Holds in both directions: the item has a width exactly when a button is expected.
    QCOMPARE(root->width() > 0, !shown.isEmpty());
    // Leaves no segments or position behind in the shared manager.
    manager->reset();
}

#include "tst_playerdialogs.moc"
