// The playback-information screen in the page frame against the loopback fake server: the item's
// versions and tracks in the selector menus, choices made by clicks reaching the player (the
// launcher's fake player program, the fake mpv), remembered tracks on the next page of the same
// season, the other-sources dialog with its filters and the switch to another server's copy, the
// error view and its retry; the detail blocks (genre links to the filtered list, the official
// rating, the overview and its dialog, the tag, studio and link sections). Screenshots in both themes.

#include "page_harness.h"

#include "common/global/app_config_cubit.h"
#include "pages/media_info/other_source_dialog.h"
#include "pages/media_info/playback_info_page_holder.h"
#include "pages/media_info/remember_tracks_helper.h"
#include "pages/player/qt_player_launcher.h"
#include "models/local/view_filter.h"
#include "utils/json.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <ctime>

#include <QCoro/QCoroTask>

namespace {

QString stream(const QString &type, const QString &language, const QString &title, int index, bool isDefault = false)
{
    return QStringLiteral(R"({"Type":"%1","Language":"%2","DisplayTitle":"%3","Index":%4,"IsDefault":%5})")
        .arg(type, language, title)
        .arg(index)
        .arg(isDefault ? "true" : "false");
}

// A version with audio English (default), Japanese and subtitles Chinese, English, Japanese.
QString source(const QString &id, const QString &name, qint64 bitrate, int height = 1080)
{
    const QStringList streams{
        QStringLiteral(R"({"Type":"Video","DisplayTitle":"%1p HEVC","Width":%2,"Height":%1,"Index":0,"IsDefault":true})")
            .arg(height)
            .arg(height * 16 / 9),
        stream("Audio", "eng", "English AAC", 1, true), stream("Audio", "jpn", "Japanese AAC", 2),
        stream("Subtitle", "chi", "Chinese SRT", 5), stream("Subtitle", "eng", "English SRT", 6),
        stream("Subtitle", "jpn", "Japanese SRT", 7)};
    return QStringLiteral(R"({"Id":"%1","Name":"%2","Bitrate":%3,"Size":%4,"RunTimeTicks":57070000000,"MediaStreams":[%5]})")
        .arg(id, name)
        .arg(bitrate)
        .arg(bitrate * 700)
        .arg(streams.join(QLatin1Char(',')));
}

// The film "m1": two versions, 1080p and 2160p.
QString movieJson(const QString &id, const QString &name = QStringLiteral("The Long Film"))
{
    return QStringLiteral(R"({"Id":"%1","Name":"%2","Type":"Movie","ServerId":"srv","PartCount":1,)"
                          R"("CommunityRating":7.46,"PremiereDate":"2021-03-04T00:00:00.0000000Z",)"
                          R"("Genres":["Drama","Mystery"],"GenreItems":[{"Name":"Drama","Id":"g1"},{"Name":"Mystery","Id":12}],)"
                          R"("OfficialRating":"PG-13","Overview":"A film that lasts.","Taglines":["Longer than it looks."],)"
                          R"("TagItems":[{"Name":"slow","Id":"t1"}],"Studios":[{"Name":"Gull & Co","Id":"s8"}],)"
                          R"("ExternalUrls":[{"Name":"IMDb","Url":"https://www.imdb.com/title/tt1"}],)"
                          R"("ProviderIds":{"Imdb":"tt1"},)"
                          R"("UserData":{"PlaybackPositionTicks":0,"IsFavorite":false,"Played":false},)"
                          R"("MediaSources":[%3,%4]})")
        .arg(id, name, source(id + QStringLiteral("-hd"), QStringLiteral("Film.1080p"), 8000000),
             source(id + QStringLiteral("-uhd"), QStringLiteral("Film.2160p"), 24000000, 2160));
}

QString episodeJson(int number)
{
    const QString id = QStringLiteral("e1-%1").arg(number);
    return QStringLiteral(R"({"Id":"%1","Name":"Chapter %2","Type":"Episode","ServerId":"srv","SeriesId":"ser1",)"
                          R"("SeriesName":"The Show","SeasonId":"sea1","SeasonName":"Season 1",)"
                          R"("BackdropImageTags":["b1"],"ImageTags":{"Logo":"l1"},"Overview":"The fifth night.",)"
                          R"("CommunityRating":8.1,"PremiereDate":"2019-10-02T00:00:00.0000000Z",)"
                          R"("ParentIndexNumber":1,"IndexNumber":%2,)"
                          R"("UserData":{"PlaybackPositionTicks":50000000,"IsFavorite":false,"Played":false},)"
                          R"("MediaSources":[%3]})")
        .arg(id)
        .arg(number)
        .arg(source(id + QStringLiteral("-src"), QStringLiteral("Show.E%1.1080p").arg(number, 2, 10, QLatin1Char('0')),
                    6000000));
}

// The series "ser2" of two seasons: season 1 ("s2a") with episodes f1-1 to f1-3, season 2 ("s2b")
// with f2-1 and f2-2. Subtitles by episode: position 2 is English on f1-1 and f1-2, whose position 0
// is another English track, so that a carried position and a carried language differ.
QString seriesEpisodeJson(int season, int number)
{
    const QString id = QStringLiteral("f%1-%2").arg(season).arg(number);
    QStringList subtitles;
    if (season == 1 && number == 2)
        subtitles << stream("Subtitle", "eng", "English Forced", 5) << stream("Subtitle", "chi", "Chinese SRT", 6)
                  << stream("Subtitle", "eng", "English Full", 7);
    else
        subtitles << stream("Subtitle", "chi", "Chinese SRT", 5) << stream("Subtitle", "jpn", "Japanese SRT", 6)
                  << stream("Subtitle", "eng", "English SRT", 7);
    const QStringList streams = QStringList{R"({"Type":"Video","DisplayTitle":"1080p HEVC","Index":0,"IsDefault":true})",
                                            stream("Audio", "eng", "English AAC", 1, true),
                                            stream("Audio", "jpn", "Japanese AAC", 2)}
        + subtitles;
    return QStringLiteral(R"({"Id":"%1","Name":"Night %3","Type":"Episode","ServerId":"srv","SeriesId":"ser2",)"
                          R"("SeriesName":"Harbour","SeasonId":"%2","SeasonName":"Season %4",)"
                          R"("ParentIndexNumber":%4,"IndexNumber":%3,)"
                          R"("UserData":{"PlaybackPositionTicks":0,"IsFavorite":false,"Played":false},)"
                          R"("MediaSources":[{"Id":"%1-src","Name":"Harbour.S%4E%3","RunTimeTicks":30000000000,)"
                          R"("MediaStreams":[%5]}]})")
        .arg(id, season == 1 ? QStringLiteral("s2a") : QStringLiteral("s2b"))
        .arg(number)
        .arg(season)
        .arg(streams.join(QLatin1Char(',')));
}

QByteArray listBody(const QStringList &items)
{
    return QStringLiteral(R"({"Items":[%1],"TotalRecordCount":%2})")
        .arg(items.join(QLatin1Char(',')))
        .arg(items.size())
        .toUtf8();
}

QVariantMap mapOf(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object().toVariantMap();
}

// A backdrop (a dusk sky over hills) or a logo (a word on a transparent ground) as PNG bytes.
QByteArray picture(QSize size, bool logo)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (logo) {
        QFont font = painter.font();
        font.setPixelSize(size.height() * 2 / 3);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(0xF5, 0xC5, 0x42));
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("SHOW"));
    } else {
        QLinearGradient sky(0, 0, 0, size.height());
        sky.setColorAt(0, QColor(0x1B, 0x2A, 0x49));
        sky.setColorAt(1, QColor(0xE0, 0x7A, 0x5F));
        painter.fillRect(image.rect(), sky);
        painter.setBrush(QColor(0x2D, 0x3A, 0x3A));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(size.width() * 0.3, size.height() * 1.1), size.width() * 0.5, size.height() * 0.45);
        painter.drawEllipse(QPointF(size.width() * 0.85, size.height() * 1.05), size.width() * 0.4, size.height() * 0.35);
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}   // namespace

class TestPlaybackInfoScreen : public QObject
{
    Q_OBJECT

    PageHarness _h;
    QTemporaryDir _scratch;
    qint64 _serverId = -1;
    bool _failItem = false;
    QString _slowItem;   // an item whose answer takes a while
    int _serial = 0;

    // Serves a library under `root`: films by id, the series "ser1" with episodes 1 to 5 of season
    // 1, the provider-id search (the copies `copies` hold) and playback information.
    void serve(const QString &root, const QStringList &copies)
    {
        _h.server().onRegex("GET", QRegularExpression(QStringLiteral("^%1/emby/Users/u-carol/Items/([^/]+)$").arg(root)),
                            [this](const FakeRequest &request) {
                                const QString id = request.path.section(QLatin1Char('/'), -1);
                                if (_failItem && id == QLatin1String("m500"))
                                    return FakeResponse::of(500, "item broken");
                                if (id.startsWith(QLatin1String("e1-"))) {
                                    FakeResponse answer = FakeResponse::json(episodeJson(id.mid(3).toInt()).toUtf8());
                                    return id == _slowItem ? answer.withDelay(1500) : answer;
                                }
                                // A film with two chapters that have pictures.
                                if (id == QLatin1String("mch"))
                                    return FakeResponse::json(
                                        movieJson(id)
                                            .replace(QStringLiteral(R"("PartCount":1,)"),
                                                     QStringLiteral(R"("PartCount":1,"RunTimeTicks":57070000000,"Chapters":[)"
                                                                    R"({"Name":"Opening","StartPositionTicks":0,"ImageTag":"c0"},)"
                                                                    R"({"Name":"Harbour","StartPositionTicks":6120000000,"ImageTag":"c1"}],)"))
                                            .toUtf8());
                                // A film with two chapters (their tiles fit the window) and a
                                // cast of twelve (theirs run past it).
                                if (id == QLatin1String("mrows")) {
                                    QStringList people;
                                    for (int i = 0; i < 12; ++i)
                                        people << QStringLiteral(R"({"Name":"Player %1","Id":"pp%1","Role":"Part %1","Type":"Actor"})").arg(i);
                                    return FakeResponse::json(
                                        movieJson(id)
                                            .replace(QStringLiteral(R"("PartCount":1,)"),
                                                     QStringLiteral(R"("PartCount":1,"RunTimeTicks":57070000000,"Chapters":[)"
                                                                    R"({"Name":"Opening","StartPositionTicks":0,"ImageTag":"c0"},)"
                                                                    R"({"Name":"Harbour","StartPositionTicks":6120000000,"ImageTag":"c1"}],)"
                                                                    R"("People":[%1],)")
                                                         .arg(people.join(QLatin1Char(','))))
                                            .toUtf8());
                                }
                                if (id.startsWith(QLatin1String("f")) && id.size() == 4) {
                                    FakeResponse answer = FakeResponse::json(seriesEpisodeJson(id.mid(1, 1).toInt(), id.mid(3).toInt()).toUtf8());
                                    return id == _slowItem ? answer.withDelay(1500) : answer;
                                }
                                if (id == QLatin1String("ser1"))
                                    return FakeResponse::json(R"({"Id":"ser1","Name":"The Show","Type":"Series"})");
                                return FakeResponse::json(movieJson(id).toUtf8());
                            });
        _h.server().on("GET", root + "/emby/Shows/ser1/Episodes", [](const FakeRequest &) {
            QStringList items;
            for (int i = 1; i <= 5; ++i)
                items << episodeJson(i);
            return FakeResponse::json(listBody(items));
        });
        _h.server().on("GET", root + "/emby/Shows/ser1/Seasons",
                       FakeResponse::json(listBody({R"({"Id":"sea1","Name":"Season 1","Type":"Season","IndexNumber":1})"})));
        _h.server().onRegex("GET", QRegularExpression(QStringLiteral("^%1/emby/Items/[^/]+/Similar$").arg(root)),
                            FakeResponse::json(listBody({})));
        _h.server().on("GET", root + "/emby/Shows/ser2/Episodes", [](const FakeRequest &request) {
            const int season = request.queryItem(QStringLiteral("SeasonId")) == QLatin1String("s2b") ? 2 : 1;
            QStringList items;
            for (int i = 1; i <= (season == 1 ? 3 : 2); ++i)
                items << seriesEpisodeJson(season, i);
            return FakeResponse::json(listBody(items));
        });
        _h.server().on("GET", root + "/emby/Shows/ser2/Seasons",
                       FakeResponse::json(listBody({R"({"Id":"s2a","Name":"Season 1","Type":"Season","IndexNumber":1})",
                                                    R"({"Id":"s2b","Name":"Season 2","Type":"Season","IndexNumber":2})"})));
        _h.server().on("GET", root + "/emby/Users/u-carol/Items", [copies](const FakeRequest &request) {
            if (request.hasQueryItem(QStringLiteral("AnyProviderIdEquals")))
                return FakeResponse::json(listBody(copies));
            // A season's first item.
            if (request.queryItem(QStringLiteral("ParentId")) == QLatin1String("s2b"))
                return FakeResponse::json(listBody({seriesEpisodeJson(2, 1)}));
            return FakeResponse::json(listBody({}));
        });
        _h.server().onRegex("POST", QRegularExpression(QStringLiteral("^%1/emby/Items/([^/]+)/PlaybackInfo$").arg(root)),
                            [](const FakeRequest &request) {
                                const QString id = request.path.section(QLatin1Char('/'), -2, -2);
                                return FakeResponse::json(QStringLiteral(R"({"MediaSources":[%1],"PlaySessionId":"ps-%2"})")
                                                              .arg(source(id + QStringLiteral("-hd"), QStringLiteral("main"), 8000000), id)
                                                              .toUtf8());
                            });
    }

    PlaybackInfoPageHolder *holder(QQuickItem *screen) const
    {
        return screen ? screen->property("holder").value<PlaybackInfoPageHolder *>() : nullptr;
    }

    QString titleOf(const QString &anchor) const
    {
        QQuickItem *title = visible(anchor + QStringLiteral("_title"));
        return title ? title->property("text").toString() : QString();
    }

    // The shown item of that name (a page being replaced may still hold a hidden one).
    QQuickItem *visible(const QString &name) const
    {
        for (QQuickItem *item : _h.findAll(name))
            if (item->isVisible())
                return item;
        return nullptr;
    }
    bool shown(const QString &name) const { return visible(name) != nullptr; }

    // Clicks the shown item of that name where it is drawn (rows are placed when the frame is
    // prepared).
    void tap(const QString &name)
    {
        QVERIFY(_h.waitForRendering());
        QQuickItem *item = visible(name);
        QVERIFY2(item, qPrintable(name + " is not shown"));
        _h.click(item);
    }

    // A click at a point of an item (from its top-left corner).
    void clickAt(QQuickItem *item, QPointF at)
    {
        QVERIFY(item);
        QTest::mouseClick(_h.window(), Qt::LeftButton, Qt::NoModifier, item->mapToScene(at).toPoint());
    }

    // Scrolls the page so that the item shows inside the window.
    void bringIntoView(QQuickItem *item)
    {
        QVERIFY(item);
        QQuickItem *page = visible(QStringLiteral("playbackInfoPage"));
        QVERIFY(page);
        auto *content = page->property("contentItem").value<QQuickItem *>();
        QVERIFY(content);
        const double y = item->mapToItem(content, QPointF(0, 0)).y();
        const double most = std::max(0.0, page->property("contentHeight").toDouble() - page->height());
        page->setProperty("contentY", std::clamp(y - 100, 0.0, most));
        QVERIFY(_h.waitForRendering());
    }

    // Opens the menu of a selector row and picks entry `entry`.
    void pick(const QString &anchor, int entry)
    {
        // Columns place their rows when the frame is prepared: click where the row is drawn.
        QVERIFY(_h.waitForRendering());
        QQuickItem *button = visible(anchor + QStringLiteral("_button"));
        QVERIFY2(button, qPrintable(anchor));
        _h.click(button);
        const QString name = anchor + QStringLiteral("_entry_%1").arg(entry);
        QTRY_VERIFY2(shown(name), qPrintable(name + " is not shown"));
        QTRY_VERIFY(visible(name)->width() > 0);
        QVERIFY(_h.waitForRendering());
        _h.click(visible(name));
        QTRY_VERIFY2(!shown(name), qPrintable(name + " stays open"));
    }

    // The launcher's fake player records into a fresh folder; returns it.
    QString armFakePlayer()
    {
        const QString record = _scratch.filePath(QStringLiteral("run-%1").arg(++_serial));
        const QString script = _scratch.filePath(QStringLiteral("script-%1").arg(_serial));
        QFile(script).open(QIODevice::WriteOnly);
        qputenv("FAKE_PLAYER_SCRIPT", script.toUtf8());
        qputenv("FAKE_PLAYER_RECORD", record.toUtf8());
        qputenv("FAKE_PLAYER_EXIT", "0");
        return record;
    }

    QQuickItem *showItem(const QString &json)
    {
        QQuickItem *screen = _h.showRoute(QStringLiteral("/playbackInfo"), QVariantList{_serverId, mapOf(json)});
        const bool loaded = screen && QTest::qWaitFor([this] {
                                return shown(QStringLiteral("versionSelector_title")) && !titleOf(QStringLiteral("versionSelector")).isEmpty();
                            },
                                                      10000)
            && _h.waitForRendering();
        if (!loaded) {
            PlaybackInfoPageHolder *h = holder(screen);
            qWarning() << "not shown; holder" << h << (h ? int(h->status()) : -1) << (h ? h->model() : nullptr);
            for (const FakeRequest &request : _h.server().requests())
                qWarning() << request.method << request.path;
        }
        return loaded ? screen : nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_scratch.isValid());
        QVERIFY(_h.setUp(QSize(1100, 720)));
        ZelvoPlayer::setProgramPath(QStringLiteral(FAKE_PLAYER));
        const QString other = QStringLiteral(R"({"Id":"o1","Name":"The Long Film","Type":"Movie","ProviderIds":{"Imdb":"tt1"},)"
                                             R"("MediaSources":[%1]})")
                                  .arg(source(QStringLiteral("o1-src"), QStringLiteral("Film.Remux.2160p"), 60000000, 2160));
        serve(QString(), {movieJson(QStringLiteral("m1"))});
        serve(QStringLiteral("/other"), {other});
        // Pictures: a backdrop and a logo drawn here.
        const QByteArray backdrop = picture(QSize(1280, 720), false);
        const QByteArray logo = picture(QSize(400, 160), true);
        _h.server().onRegex("GET", QRegularExpression(QStringLiteral(".*/Images/.*")), [backdrop, logo](const FakeRequest &request) {
            return FakeResponse::text(request.path.contains(QLatin1String("/Logo")) ? logo : backdrop, 200, "image/png");
        });
    }

    void init()
    {
        _h.clear();
        _h.removeAllServers();
        _serverId = _h.addServer(QStringLiteral("Living room"));
        _h.setShellServer(_serverId);
        _h.window()->resize(1100, 720);
        _failItem = false;
        _slowItem.clear();
        OtherSourceFilters::current() = OtherSourceFilters();
    }

    // The versions and tracks come from the server's item; choices made by clicks are what the
    // player program is started with.
    void choicesByClicksReachThePlayerProgram()
    {
        QQuickItem *screen = showItem(movieJson(QStringLiteral("m1")));
        QVERIFY(screen);
        QTRY_COMPARE(visible(QStringLiteral("itemTitle"))->property("text").toString(), QStringLiteral("The Long Film"));
        QCOMPARE(visible(QStringLiteral("duration"))->property("text").toString(), QStringLiteral("95m 7s"));

        // The version menu lists both versions with their second lines.
        tap(QStringLiteral("versionSelector_button"));
        QTRY_VERIFY(visible(QStringLiteral("versionSelector_entry_1")));
        QVERIFY(!shown(QStringLiteral("versionSelector_entry_2")));
        tap(QStringLiteral("versionSelector_entry_1"));
        QTRY_COMPARE(titleOf(QStringLiteral("versionSelector")), QStringLiteral("Film.2160p"));
        // Audio: Off and two tracks; subtitles: Off and three.
        tap(QStringLiteral("audioSelector_button"));
        QTRY_VERIFY(visible(QStringLiteral("audioSelector_entry_2")));
        QVERIFY(!shown(QStringLiteral("audioSelector_entry_3")));
        tap(QStringLiteral("itemTitle"));   // a click outside closes the menu
        QTRY_VERIFY(!shown(QStringLiteral("audioSelector_entry_0")));
        pick(QStringLiteral("audioSelector"), 2);
        QCOMPARE(titleOf(QStringLiteral("audioSelector")), QStringLiteral("Japanese AAC"));
        pick(QStringLiteral("subtitleSelector"), 0);
        QCOMPARE(titleOf(QStringLiteral("subtitleSelector")), QStringLiteral("Off"));
        pick(QStringLiteral("subtitleSelector"), 3);
        QCOMPARE(titleOf(QStringLiteral("subtitleSelector")), QStringLiteral("Japanese SRT"));

        const QString record = armFakePlayer();
        const int itemRequests = int(_h.server().requestsTo(QStringLiteral("/emby/Users/u-carol/Items/m1")).size());
        tap(QStringLiteral("playButton"));
        QTRY_VERIFY2_WITH_TIMEOUT(!readFile(QDir(record).filePath(QStringLiteral("startup.json"))).isEmpty(),
                                  "the player program was not started", 20000);
        const Json data = json::parse(readFile(QDir(record).filePath(QStringLiteral("startup.json"))))["playbackData"];
        if (!data["playbackInfo"].is_object()) {
            QStringList keys;
            for (auto it = data.begin(); it != data.end(); ++it)
                keys << QString::fromStdString(it.key()) + "=" + QString::fromStdString(it.value().dump()).left(80);
            QFAIL(qPrintable(keys.join("\n")));
        }
        QCOMPARE(json::toQString(data["sourceId"]), QStringLiteral("m1-uhd"));
        QCOMPARE(data["audioStreamIndex"].get<qint64>(), 1);      // Japanese: position 1 of the audio list
        QCOMPARE(data["subtitleStreamIndex"].get<qint64>(), 2);   // Japanese: position 2 of the subtitles
        QCOMPARE(data["secondarySubtitleStreamIndex"].get<qint64>(), -1);
        QCOMPARE(json::toQString(data["playbackInfo"]["PlaySessionId"]), QStringLiteral("ps-m1"));
        QCOMPARE(json::toQString(data["embyServerUrl"]), _h.server().baseUrl().toString());
        // After the player's exit the item is loaded again.
        QTRY_VERIFY_WITH_TIMEOUT(_h.server().requestsTo(QStringLiteral("/emby/Users/u-carol/Items/m1")).size() > itemRequests,
                                 20000);
        // The choice stays on the page.
        QCOMPARE(titleOf(QStringLiteral("subtitleSelector")), QStringLiteral("Japanese SRT"));
    }

    // The user's mpv gets the chosen tracks too (the fake mpv records its arguments).
    void mpvButtonStartsTheUsersMpv()
    {
        QCoro::waitFor(AppConfigCubit::instance()->update(
            {.enableExternalMpv = true, .externalMpvPath = Wrapped<std::optional<QString>>{QStringLiteral(FAKE_MPV)}}));
        const QString record = _scratch.filePath(QStringLiteral("mpv-%1").arg(++_serial));
        qputenv("FAKE_MPV_RECORD", record.toUtf8());
        QVERIFY(showItem(movieJson(QStringLiteral("m1"))));
        QTRY_VERIFY(visible(QStringLiteral("mpvButton")) && visible(QStringLiteral("mpvButton"))->isVisible());
        pick(QStringLiteral("audioSelector"), 0);
        tap(QStringLiteral("mpvButton"));
        QTRY_VERIFY2_WITH_TIMEOUT(!readFile(QDir(record).filePath(QStringLiteral("args"))).isEmpty(),
                                  "mpv was not started", 20000);
        const QList<QByteArray> args = readFile(QDir(record).filePath(QStringLiteral("args"))).split('\0');
        QVERIFY2(args.contains("--aid=no"), readFile(QDir(record).filePath(QStringLiteral("args"))).constData());
        QTRY_VERIFY(!holder(visible(QStringLiteral("playbackInfoScreen")))->externalLoading());
        QCoro::waitFor(AppConfigCubit::instance()->update({.enableExternalMpv = false}));
    }

    // Episode 3 played with Japanese subtitles: the page of episode 5 of the same season starts
    // with them.
    void rememberedTracksOnTheNextPage()
    {
        QVERIFY(showItem(episodeJson(3)));
        QCOMPARE(visible(QStringLiteral("episodeLine"))->property("text").toString(), QStringLiteral("S1:E3 - Chapter 3"));
        QCOMPARE(visible(QStringLiteral("itemTitle"))->property("text").toString(), QStringLiteral("The Show"));
        QVERIFY(titleOf(QStringLiteral("subtitleSelector")) != QStringLiteral("Japanese SRT"));
        pick(QStringLiteral("subtitleSelector"), 3);
        const QString record = armFakePlayer();
        tap(QStringLiteral("playButton"));
        QTRY_VERIFY2_WITH_TIMEOUT(!readFile(QDir(record).filePath(QStringLiteral("startup.json"))).isEmpty(),
                                  "the player program was not started", 20000);
        QTRY_VERIFY(RememberTracksHelper::instance().keys().contains(QStringLiteral("srv:sea1")));

        _h.clear();
        QVERIFY(showItem(episodeJson(5)));
        QTRY_COMPARE(titleOf(QStringLiteral("subtitleSelector")), QStringLiteral("Japanese SRT"));
        QCOMPARE(titleOf(QStringLiteral("versionSelector")), QStringLiteral("Show.E05.1080p"));

        // The pictures are in (Image.Ready) before the screenshots.
        const auto ready = [this](const QString &name) {
            const QList<QQuickItem *> found = _h.findAll(name);
            for (QQuickItem *item : found)
                if (item->property("status").toInt() != 1)
                    return false;
            return !found.isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(ready(QStringLiteral("backdrop")) && ready(QStringLiteral("logo")), 10000);
        QTest::qWait(300);   // the pictures' fade-in
        _h.setDark(true);
        _h.moveMouseAway();
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("episode-selectors-dark"));
        _h.setDark(false);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("episode-selectors-light"));
    }

    // The dialog lists the copies found on both servers; a filter narrows them; picking the other
    // server's copy replaces the page with that server's page of it.
    void otherSourcesDialog()
    {
        EmbyServer::Fields otherFields = _h.serverFields(QStringLiteral("Attic"));
        otherFields.serverUrl = _h.server().baseUrl().toString() + QStringLiteral("/other");
        const qint64 otherId = _h.addServer(otherFields);
        _h.addServer(QStringLiteral("Jelly"), true);
        QVERIFY(showItem(movieJson(QStringLiteral("m1"))));
        tap(QStringLiteral("otherSourcesButton"));
        QTRY_VERIFY_WITH_TIMEOUT(visible(QStringLiteral("otherSourceRow_2")), 10000);
        QVERIFY(!shown(QStringLiteral("otherSourceRow_3")));
        QTRY_COMPARE(visible(QStringLiteral("otherSourceCount"))->property("text").toString(),
                     QStringLiteral("3 sources found"));
        // Highest bit rate first: the other server's remux.
        QCOMPARE(visible(QStringLiteral("otherSourceName_0"))->property("text").toString(), QStringLiteral("Film.Remux.2160p"));
        for (const FakeRequest &request : _h.server().requests())
            QVERIFY2(!request.hasQueryItem(QStringLiteral("AnyProviderIdEquals")) || request.path.startsWith(QLatin1String("/emby")) || request.path.startsWith(QLatin1String("/other")),
                     qPrintable(request.path));

        // Resolution 1080P only: one copy left; the button names the choice.
        tap(QStringLiteral("filterButton_resolution"));
        QTRY_VERIFY(visible(QStringLiteral("filterOption_2")));
        tap(QStringLiteral("filterOption_2"));
        QTRY_VERIFY(!shown(QStringLiteral("otherSourceRow_1")));
        QCOMPARE(visible(QStringLiteral("otherSourceName_0"))->property("text").toString(), QStringLiteral("Film.1080p"));
        QCOMPARE(visible(QStringLiteral("filterButton_resolution"))->property("text").toString(), QStringLiteral("1080P"));
        _h.moveMouseAway();
        _h.setDark(true);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("other-sources-filter-dark"));
        _h.setDark(false);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("other-sources-filter-light"));
        // Unticked again: all three.
        tap(QStringLiteral("filterOption_2"));
        QTRY_VERIFY(visible(QStringLiteral("otherSourceRow_2")));
        QCOMPARE(visible(QStringLiteral("filterButton_resolution"))->property("text").toString(), QStringLiteral("Any"));
        // A click outside closes the drop-down (the empty end of the filter bar).
        QQuickItem *dialog = visible(QStringLiteral("otherSourceDialogContent"));
        clickAt(dialog, QPointF(dialog->width() - 10, 10));
        QTRY_VERIFY(!shown(QStringLiteral("filterOption_0")));

        tap(QStringLiteral("otherSourceRow_0"));
        QTRY_VERIFY_WITH_TIMEOUT(_h.router()->currentPage()->argument().value<Item>().id == QLatin1String("o1"), 10000);
        RoutePage *replaced = _h.router()->currentPage();
        QCOMPARE(replaced->path(), QStringLiteral("/playbackInfo"));
        QCOMPARE(replaced->serverHolder()->state(), std::optional<qint64>(otherId));
        QCOMPARE(replaced->mediaSourceId(), std::optional<QString>("o1-src"));
        QVERIFY(replaced->otherSourcesKey());
    }

    // A copy of the page's own item picked in the dialog switches the version in place.
    void otherSourceOfTheSameItemSwitchesInPlace()
    {
        QVERIFY(showItem(movieJson(QStringLiteral("m1"))));
        const QString before = titleOf(QStringLiteral("versionSelector"));
        tap(QStringLiteral("otherSourcesButton"));
        QTRY_VERIFY_WITH_TIMEOUT(visible(QStringLiteral("otherSourceRow_1")), 10000);
        // The row not shown by the page: the other version.
        int pickRow = -1;
        for (int row = 0; row < 2; ++row)
            if (visible(QStringLiteral("otherSourceName_%1").arg(row))->property("text").toString() != before)
                pickRow = row;
        QVERIFY(pickRow >= 0);
        const QString wanted = visible(QStringLiteral("otherSourceName_%1").arg(pickRow))->property("text").toString();
        tap(QStringLiteral("otherSourceRow_%1").arg(pickRow));
        QTRY_COMPARE(titleOf(QStringLiteral("versionSelector")), wanted);
        QCOMPARE(_h.router()->currentPage()->argument().value<Item>().id, QStringLiteral("m1"));
    }

    // The heart: the server confirms, the page's item follows (its mark and its menu text).
    void favouriteToggleFollowsTheServer()
    {
        _h.server().on("POST", "/emby/Users/u-carol/FavoriteItems/m1",
                       FakeResponse::json(R"({"PlaybackPositionTicks":0,"IsFavorite":true,"Played":false})"));
        QVERIFY(showItem(movieJson(QStringLiteral("m1"))));
        QCOMPARE(visible(QStringLiteral("favoriteButton"))->property("text").toString(), QStringLiteral("Add to Favorites"));
        tap(QStringLiteral("favoriteButton"));
        QTRY_COMPARE(visible(QStringLiteral("favoriteButton"))->property("text").toString(),
                     QStringLiteral("Remove from Favorites"));
        QCOMPARE(_h.server().requestsTo(QStringLiteral("/emby/Users/u-carol/FavoriteItems/m1")).size(), 1);
    }

    // The header's genres, rating and overview and the tag, studio and link sections show the
    // server's item; a genre opens its filtered list on the page's server, the overview its dialog.
    void detailBlocksLinkOnwards()
    {
        QVERIFY(showItem(movieJson(QStringLiteral("m1"))));
        QTRY_VERIFY(shown(QStringLiteral("genreLink_1")));
        QCOMPARE(visible(QStringLiteral("genreLink_0"))->property("text").toString(), QStringLiteral("Drama"));
        QCOMPARE(visible(QStringLiteral("genreLink_1"))->property("text").toString(), QStringLiteral("Mystery"));
        QCOMPARE(visible(QStringLiteral("genreLink_1"))->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(visible(QStringLiteral("officialRatingText"))->property("text").toString(), QStringLiteral("PG-13"));
        QCOMPARE(visible(QStringLiteral("overviewText"))->property("text").toString(), QStringLiteral("A film that lasts."));
        QCOMPARE(visible(QStringLiteral("overviewTagline"))->property("text").toString(), QStringLiteral("Longer than it looks."));
        QVERIFY(shown(QStringLiteral("tagsSection")));
        QCOMPARE(visible(QStringLiteral("tagsSection_title"))->property("text").toString(), QStringLiteral("Tags"));
        QCOMPARE(visible(QStringLiteral("tagLink_0"))->property("text").toString(), QStringLiteral("slow"));
        QCOMPARE(visible(QStringLiteral("studioLink_0"))->property("text").toString(), QStringLiteral("Gull & Co"));
        QVERIFY(shown(QStringLiteral("externalUrlsSection")));
        QTRY_VERIFY(shown(QStringLiteral("externalUrl_0")));
        QCOMPARE(visible(QStringLiteral("externalUrl_0"))->property("picture").toString(), QStringLiteral("imdb"));

        _h.moveMouseAway();
        _h.setDark(true);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("movie-blocks-dark"));
        _h.setDark(false);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("movie-blocks-light"));

        // The overview opens the whole text in its dialog; a click outside closes it.
        tap(QStringLiteral("overviewArea"));
        QTRY_VERIFY(shown(QStringLiteral("overviewFullText")));
        QCOMPARE(visible(QStringLiteral("overviewFullText"))->property("text").toString(), QStringLiteral("A film that lasts."));
        QCOMPARE(visible(QStringLiteral("overviewTitle"))->property("text").toString(), QStringLiteral("The Long Film"));
        QTest::mouseClick(_h.window(), Qt::LeftButton, {}, QPoint(5, _h.window()->height() - 5));
        QTRY_VERIFY(!shown(QStringLiteral("overviewFullText")));
        QCOMPARE(_h.router()->currentPath(), QStringLiteral("/playbackInfo"));

        // A genre: "/view/filter" with the genre filter (its numeric id as text, no parent
        // library) on the page's server.
        tap(QStringLiteral("genreLink_1"));
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/view/filter"));
        RoutePage *filterPage = _h.router()->currentPage();
        const ViewFilter filter = ViewFilter::fromVariant(filterPage->argument());
        QCOMPARE(int(filter.type()), 2);
        QCOMPARE(filter.id(), QStringLiteral("12"));
        QCOMPARE(filter.name(), QStringLiteral("Mystery"));
        QVERIFY(!filter.parentId().has_value());
        QCOMPARE(filterPage->serverHolder()->state(), std::optional<qint64>(_serverId));
    }

    // An item without genres, rating, tags, studios or links: none of their blocks or sections
    // takes room.
    void itemWithoutDetailsShowsNoBlocks()
    {
        QVERIFY(showItem(episodeJson(2)));
        QVERIFY(!shown(QStringLiteral("genreLink_0")));
        QVERIFY(!shown(QStringLiteral("officialRatingText")));
        QVERIFY(!shown(QStringLiteral("overviewTagline")));
        QCOMPARE(visible(QStringLiteral("overviewText"))->property("text").toString(), QStringLiteral("The fifth night."));
        for (const QString &name : {QStringLiteral("tagsSection"), QStringLiteral("studiosSection"),
                                    QStringLiteral("externalUrlsSection")}) {
            QVERIFY2(!shown(name), qPrintable(name));
            for (QQuickItem *section : _h.findAll(name))
                QCOMPARE(section->height(), 0.0);
        }
    }

    // The season menu of a series with two seasons loads the other season's first item and its
    // episodes; the strip marks the page item.
    void seasonMenuLoadsTheOtherSeason()
    {
        QVERIFY(showItem(seriesEpisodeJson(1, 2)));
        QTRY_VERIFY(shown(QStringLiteral("episodeCover_2")));
        QCOMPARE(visible(QStringLiteral("seasonLineText"))->property("text").toString(), QStringLiteral("More from Season 1"));
        QTRY_VERIFY(shown(QStringLiteral("seasonMenuArrow")));
        QTRY_VERIFY(visible(QStringLiteral("episodeCover_1"))->property("isSelected").toBool());
        QVERIFY(!visible(QStringLiteral("episodeCover_0"))->property("isSelected").toBool());

        _h.moveMouseAway();
        _h.setDark(true);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("episode-strip-dark"));
        _h.setDark(false);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("episode-strip-light"));

        tap(QStringLiteral("seasonLine"));
        QTRY_VERIFY(shown(QStringLiteral("seasonEntry_1")));
        QVERIFY(visible(QStringLiteral("seasonEntry_0"))->property("modelData").value<SelectorEntry>().selected);
        QVERIFY(_h.waitForRendering());
        _h.click(visible(QStringLiteral("seasonEntry_1")));
        QTRY_COMPARE_WITH_TIMEOUT(visible(QStringLiteral("episodeLine"))->property("text").toString(),
                                  QStringLiteral("S2:E1 - Night 1"), 10000);
        QTRY_VERIFY(!shown(QStringLiteral("episodeCover_2")));
        QTRY_VERIFY(shown(QStringLiteral("episodeCover_1")));
        QCOMPARE(visible(QStringLiteral("seasonLineText"))->property("text").toString(), QStringLiteral("More from Season 2"));
        QTRY_VERIFY(visible(QStringLiteral("episodeCover_0"))->property("isSelected").toBool());
        QVERIFY(!_h.server().requestsTo(QStringLiteral("/emby/Users/u-carol/Items")).isEmpty());
        bool askedFirst = false;
        for (const FakeRequest &request : _h.server().requestsTo(QStringLiteral("/emby/Users/u-carol/Items")))
            askedFirst |= request.queryItem(QStringLiteral("ParentId")) == QLatin1String("s2b")
                && request.queryItem(QStringLiteral("Limit")) == QLatin1String("1");
        QVERIFY(askedFirst);
    }

    // The strip scrolls to the page item when the page moves to another episode: in a narrow page
    // the last episode's tile ends up inside the row.
    void stripScrollsToThePageItem()
    {
        QQuickItem *screen = showItem(episodeJson(1));
        QVERIFY(screen);
        // A narrow page (the page view and the screen in it).
        for (QQuickItem *item = screen; item && item != _h.window()->contentItem(); item = item->parentItem())
            item->setWidth(700);
        QTRY_VERIFY(shown(QStringLiteral("episodeCover_4")));
        QQuickItem *row = visible(QStringLiteral("episodeCoverRow"));
        QVERIFY(row);
        QTRY_VERIFY2(row->property("contentWidth").toDouble() > row->width(),
                     qPrintable(QStringLiteral("%1 in %2").arg(row->property("contentWidth").toDouble()).arg(row->width())));
        const double start = row->property("contentX").toDouble();
        tap(QStringLiteral("jumpButton"));
        QTRY_VERIFY(shown(QStringLiteral("jumpField")));
        _h.key(Qt::Key_5);
        tap(QStringLiteral("jumpConfirm"));
        QTRY_COMPARE_WITH_TIMEOUT(visible(QStringLiteral("episodeLine"))->property("text").toString(),
                                  QStringLiteral("S1:E5 - Chapter 5"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(row->property("contentX").toDouble() > start + 100, 5000);
        QQuickItem *tile = visible(QStringLiteral("episodeCover_4"));
        QTRY_VERIFY(tile->mapToItem(row, QPointF(tile->width(), 0)).x() <= row->width() + 1);
        QVERIFY(tile->property("isSelected").toBool());
        for (QQuickItem *item = screen; item && item != _h.window()->contentItem(); item = item->parentItem())
            item->setWidth(_h.window()->width());
    }

    // One season: the line is plain text, without the menu.
    void oneSeasonHasNoMenu()
    {
        QVERIFY(showItem(episodeJson(2)));
        QTRY_VERIFY(shown(QStringLiteral("episodeCover_4")));
        QVERIFY(!shown(QStringLiteral("seasonMenuArrow")));
        tap(QStringLiteral("seasonLine"));
        QTest::qWait(100);
        QVERIFY(!shown(QStringLiteral("seasonEntry_0")));
    }

    // The jump dialog: an empty entry keeps it open, "0" takes the first episode, "99" the last.
    void jumpDialog_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("episodeLine");   // "" : the dialog stays open
        QTest::newRow("empty entry keeps the dialog") << QString() << QString();
        QTest::newRow("0: the first") << QStringLiteral("0") << QStringLiteral("S1:E1 - Chapter 1");
        QTest::newRow("99: the last") << QStringLiteral("99") << QStringLiteral("S1:E5 - Chapter 5");
        QTest::newRow("4: that episode") << QStringLiteral("4") << QStringLiteral("S1:E4 - Chapter 4");
    }
    void jumpDialog()
    {
        QFETCH(QString, entry);
        QFETCH(QString, episodeLine);
        QVERIFY(showItem(episodeJson(2)));
        QTRY_VERIFY(shown(QStringLiteral("episodeCover_4")));
        tap(QStringLiteral("jumpButton"));
        QTRY_VERIFY(shown(QStringLiteral("jumpField")));
        QTRY_VERIFY(visible(QStringLiteral("jumpField"))->hasActiveFocus());
        for (const QChar c : entry)
            _h.key(Qt::Key_0 + (c.unicode() - '0'));
        QCOMPARE(visible(QStringLiteral("jumpField"))->property("text").toString(), entry);
        tap(QStringLiteral("jumpConfirm"));
        if (episodeLine.isEmpty()) {
            QTest::qWait(200);
            QVERIFY(shown(QStringLiteral("jumpField")));
            QCOMPARE(visible(QStringLiteral("episodeLine"))->property("text").toString(), QStringLiteral("S1:E2 - Chapter 2"));
            tap(QStringLiteral("jumpCancel"));
            QTRY_VERIFY(!shown(QStringLiteral("jumpField")));
            return;
        }
        QTRY_VERIFY(!shown(QStringLiteral("jumpField")));
        QTRY_COMPARE_WITH_TIMEOUT(visible(QStringLiteral("episodeLine"))->property("text").toString(), episodeLine, 10000);
    }

    // A subtitle set to Off stays Off when the selector is drawn again after a favourite change of
    // the page item.
    void offStaysAfterAFavouriteChange()
    {
        _h.server().on("POST", "/emby/Users/u-carol/FavoriteItems/m1",
                       FakeResponse::json(R"({"PlaybackPositionTicks":0,"IsFavorite":true,"Played":false})"));
        QVERIFY(showItem(movieJson(QStringLiteral("m1"))));
        pick(QStringLiteral("subtitleSelector"), 0);
        QCOMPARE(titleOf(QStringLiteral("subtitleSelector")), QStringLiteral("Off"));
        pick(QStringLiteral("audioSelector"), 0);
        QCOMPARE(titleOf(QStringLiteral("audioSelector")), QStringLiteral("Off"));
        tap(QStringLiteral("favoriteButton"));
        QTRY_COMPARE(visible(QStringLiteral("favoriteButton"))->property("text").toString(),
                     QStringLiteral("Remove from Favorites"));
        QVERIFY(_h.waitForRendering());
        QCOMPARE(titleOf(QStringLiteral("subtitleSelector")), QStringLiteral("Off"));
        QCOMPARE(titleOf(QStringLiteral("audioSelector")), QStringLiteral("Off"));
        // A resize draws the selector again too.
        _h.window()->resize(1000, 700);
        QVERIFY(_h.waitForRendering());
        QCOMPARE(titleOf(QStringLiteral("subtitleSelector")), QStringLiteral("Off"));
        _h.window()->resize(1100, 720);
    }

    // Audio Off and the subtitle at position 2 with Language "eng": the next episode (a tile of the
    // strip) gets audio Off and its subtitle at position 2, which is English there too, though its
    // first English subtitle is another one.
    void nextEpisodeCarriesTheTracks()
    {
        QVERIFY(showItem(seriesEpisodeJson(1, 1)));
        QTRY_VERIFY(shown(QStringLiteral("episodeCover_1")));
        pick(QStringLiteral("audioSelector"), 0);
        pick(QStringLiteral("subtitleSelector"), 3);   // Off, then position 0, 1, 2
        QCOMPARE(titleOf(QStringLiteral("subtitleSelector")), QStringLiteral("English SRT"));
        QVERIFY(_h.waitForRendering());
        _h.click(visible(QStringLiteral("episodeCover_1")));
        QTRY_COMPARE_WITH_TIMEOUT(visible(QStringLiteral("episodeLine"))->property("text").toString(),
                                  QStringLiteral("S1:E2 - Night 2"), 10000);
        QTRY_COMPARE(titleOf(QStringLiteral("subtitleSelector")), QStringLiteral("English Full"));
        QCOMPARE(titleOf(QStringLiteral("audioSelector")), QStringLiteral("Off"));
        QTRY_VERIFY(visible(QStringLiteral("episodeCover_1"))->property("isSelected").toBool());
    }

    // An episode's title opens its series page with the page item; a film's title opens nothing.
    void titleOpensTheSeries()
    {
        QVERIFY(showItem(movieJson(QStringLiteral("m1"))));
        tap(QStringLiteral("itemTitleArea"));
        QTest::qWait(100);
        QCOMPARE(_h.router()->currentPath(), QStringLiteral("/playbackInfo"));

        QVERIFY(showItem(episodeJson(2)));
        tap(QStringLiteral("itemTitleArea"));
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/series"));
        RoutePage *series = _h.router()->currentPage();
        QCOMPARE(series->argument().value<Item>().id, QStringLiteral("e1-2"));
        QCOMPARE(series->serverHolder()->state(), std::optional<qint64>(_serverId));
    }

    // With the in-app player chosen, a chapter starts that player at the chapter's start.
    void chapterPlaysFromItsStart()
    {
        QCoro::waitFor(AppConfigCubit::instance()->update({.playerType = 1}));
        QVERIFY(showItem(movieJson(QStringLiteral("mch"))));
        QTRY_VERIFY(shown(QStringLiteral("chapter_1")));
        QCOMPARE(visible(QStringLiteral("chaptersSection_title"))->property("text").toString(), QStringLiteral("Chapter"));
        bringIntoView(visible(QStringLiteral("chapter_1")));
        _h.click(visible(QStringLiteral("chapter_1")));
        QTRY_COMPARE(_h.router()->currentPath(), QStringLiteral("/player"));
        const PlaybackData data = _h.router()->currentPage()->argument().value<PlaybackData>();
        QCOMPARE(data.item.id, QStringLiteral("mch"));
        QCOMPARE(data.startPosition, std::optional<std::chrono::microseconds>(612000000));
        QCoro::waitFor(AppConfigCubit::instance()->update({.playerType = 0}));

        // Chapters hidden by the setting: no section, no room.
        QCoro::waitFor(AppConfigCubit::instance()->update({.chapterType = ChapterType::hide}));
        QVERIFY(showItem(movieJson(QStringLiteral("mch"))));
        QVERIFY(!shown(QStringLiteral("chaptersSection")));
        QCoro::waitFor(AppConfigCubit::instance()->update({.chapterType = ChapterType::alwaysShow}));
    }

    // The wheel over the rows of the page: a vertical step scrolls the page, over a row whose tiles
    // fit (the chapters) as over one that runs past the window (the cast); a horizontal wheel or
    // Shift with the vertical one moves the cast sideways and leaves the page where it is.
    void wheelOverRows_data()
    {
        QTest::addColumn<QString>("row");
        PageHarness::addWheelColumns();
        QTest::newRow("vertical over chapters that fit")
            << QStringLiteral("chapterRow") << Qt::Vertical << Qt::KeyboardModifiers() << true << false;
        QTest::newRow("vertical over a cast that runs past the window")
            << QStringLiteral("peopleRow") << Qt::Vertical << Qt::KeyboardModifiers() << true << false;
        QTest::newRow("horizontal over the cast")
            << QStringLiteral("peopleRow") << Qt::Horizontal << Qt::KeyboardModifiers() << false << true;
        QTest::newRow("shift over the cast")
            << QStringLiteral("peopleRow") << Qt::Vertical << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << true;
    }
    void wheelOverRows()
    {
        QFETCH(QString, row);
        QVERIFY(showItem(movieJson(QStringLiteral("mrows"))));
        QTRY_VERIFY(shown(QStringLiteral("chapter_1")) && shown(QStringLiteral("person_0")));
        QQuickItem *view = visible(row);
        QVERIFY(view);
        bringIntoView(view);
        QQuickItem *page = visible(QStringLiteral("playbackInfoPage"));
        QVERIFY2(page->property("contentY").toDouble() + 1 < page->property("contentHeight").toDouble() - page->height(),
                 "the page cannot scroll further");
        QVERIFY(_h.wheelAsTabled(view, page));
    }

    // While another episode loads (one not in the response cache), the page keeps the shown one
    // and the tile of the one loading shows its loading mark.
    void loadingEpisodeIsMarked()
    {
        QVERIFY(showItem(seriesEpisodeJson(1, 1)));
        QTRY_VERIFY(shown(QStringLiteral("episodeCover_2")));
        _slowItem = QStringLiteral("f1-3");
        QVERIFY(_h.waitForRendering());
        _h.click(visible(QStringLiteral("episodeCover_2")));
        QTRY_VERIFY(visible(QStringLiteral("episodeCover_2"))->property("isLoading").toBool());
        QCOMPARE(visible(QStringLiteral("episodeLine"))->property("text").toString(), QStringLiteral("S1:E1 - Night 1"));
        QTRY_COMPARE_WITH_TIMEOUT(visible(QStringLiteral("episodeLine"))->property("text").toString(),
                                  QStringLiteral("S1:E3 - Night 3"), 10000);
        QTRY_VERIFY(!visible(QStringLiteral("episodeCover_2"))->property("isLoading").toBool());
        QVERIFY(visible(QStringLiteral("episodeCover_2"))->property("isSelected").toBool());
    }

    // A premiere day reads as the server's calendar day west of UTC.
    void premiereDateIsTheCalendarDay()
    {
        qputenv("TZ", "America/New_York");
        tzset();
        QVERIFY(showItem(movieJson(QStringLiteral("m1"))));
        QCOMPARE(visible(QStringLiteral("premiereDate"))->property("text").toString(), QStringLiteral("2021/03/04"));
        qunsetenv("TZ");
        tzset();
    }

    // The media information of each version: the name (a click toggles the stored flag; a user
    // who is not an administrator keeps seeing the name), the stream cards.
    void mediaInformation()
    {
        QVERIFY(showItem(movieJson(QStringLiteral("m1"))));
        QTRY_VERIFY(shown(QStringLiteral("mediaSourceName_1")));
        QCOMPARE(visible(QStringLiteral("mediaSourceName_0"))->property("text").toString(), QStringLiteral("Film.1080p"));
        QCOMPARE(visible(QStringLiteral("streamKind_0_0"))->property("text").toString(), QStringLiteral("Video"));
        QCOMPARE(visible(QStringLiteral("streamKind_0_1"))->property("text").toString(), QStringLiteral("Audio"));
        QVERIFY(visible(QStringLiteral("streamText_0_1"))->property("text").toString().contains(QStringLiteral("Language: eng\n")));
        PlaybackInfoPageHolder *h = holder(_h.find(QStringLiteral("playbackInfoScreen")));
        QVERIFY(h);
        const bool before = h->showPath();
        bringIntoView(visible(QStringLiteral("mediaSourceName_0")));
        _h.moveMouseAway();
        _h.setDark(true);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("media-info-dark"));
        _h.setDark(false);
        QVERIFY(_h.waitForRendering());
        _h.screenshot(QStringLiteral("media-info-light"));
        _h.click(visible(QStringLiteral("mediaSourceName_0")));
        QTRY_COMPARE(h->showPath(), !before);
        QCOMPARE(visible(QStringLiteral("mediaSourceName_0"))->property("text").toString(), QStringLiteral("Film.1080p"));
        _h.click(visible(QStringLiteral("mediaSourceName_0")));
        QTRY_COMPARE(h->showPath(), before);
    }

    void failureShowsTheErrorViewAndRetryLoads()
    {
        _failItem = true;
        QQuickItem *screen = _h.showRoute(QStringLiteral("/playbackInfo"), QVariantList{_serverId, mapOf(movieJson(QStringLiteral("m500")))});
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("errorView")), 10000);
        QVERIFY(!shown(QStringLiteral("playbackInfoPage")));
        _h.moveMouseAway();
        _h.screenshot(QStringLiteral("error-light"));
        _failItem = false;
        tap(QStringLiteral("retryButton"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("playbackInfoPage")), 10000);
        QVERIFY(!shown(QStringLiteral("errorView")));
        QTRY_COMPARE(titleOf(QStringLiteral("versionSelector")).isEmpty(), false);
    }
};

QTEST_MAIN(TestPlaybackInfoScreen)
#include "tst_playback_info_screen.moc"
