// The read-only blocks of the detail screens and the people and chapter rows, filled from server
// item JSON, pictures from the fake server, driven by clicks:
//   - ItemOverview: empty without an overview (even with taglines and directors); tagline, overview
//     and three director links, each opening "/people"; its dialog for an episode (192 × 108,
//     "S1E2-3 - Name") and a movie (104 × 156, its name);
//   - genre, studio and tag links open "/view/filter" with the kind, the id as text and no parent;
//     the official rating frame;
//   - external links: the five pictures by lower-cased name (tvdb by theme), the link icon for
//     others; only web addresses reach the opener;
//   - ItemImage requests an unbounded side without a maximum;
//   - the people row: role lines, the icon box without a picture, "/people" on click, only visible
//     tiles built for 300 people, tile sizes by coverScale; the chapter row: times, the chapter
//     handed to the action;
//   - screenshots of each, dark and light.
#include "page_harness.h"
#include "blocks_accessible.h"

#include "common/global/app_config_cubit.h"
#include "common/global/url_opener.h"
#include "models/local/view_filter.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QImage>
#include <QJSEngine>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QQmlEngine>
#include <QTest>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <cmath>

class ChapterLog : public QObject
{
    Q_OBJECT
public:
    QVariantList chapters;
    Q_INVOKABLE void tapped(const QVariant &chapter) { chapters << chapter.toMap(); }
};

namespace {

QVariantMap itemJson(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object().toVariantMap();
}

// Server item JSON of a film (six people, three chapters, eight external links) and of an episode
// spanning two numbers.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(TEST_SOURCE_DIR "/data/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray png(const QColor &color, QSize size = QSize(60, 90))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QPainter p(&image);
    p.fillRect(QRect(0, size.height() * 2 / 3, size.width(), size.height() / 3), color.darker(160));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}   // namespace

class TestItemBlocks : public QObject
{
    Q_OBJECT

    PageHarness _h;
    ChapterLog _log;
    const QByteArray _movie = fixture("movie.json");
    const QByteArray _episode = fixture("episode.json");
    QList<QUrl> _opened;
    qint64 _server = -1;

    bool shown(const QString &name) const
    {
        QQuickItem *item = _h.find(name);
        return item && item->isVisible();
    }
    QString text(const QString &name) const
    {
        QQuickItem *item = _h.find(name);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    QQuickItem *show(const QString &type, const QByteArray &json, QVariantMap properties = {})
    {
        properties[QStringLiteral("item")] = itemJson(json);
        return _h.showComponent(type, properties);
    }
    void shoot(const QString &name)
    {
        for (bool dark : {true, false}) {
            _h.setDark(dark);
            _h.moveMouseAway();
            QTest::qWait(150);
            QVERIFY(_h.waitForRendering());
            _h.screenshot(name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
        }
    }
    QStringList imagePaths()
    {
        QStringList paths;
        for (const FakeRequest &request : _h.server().requests()) {
            const QString target = QString::fromUtf8(request.target);
            if (target.contains(QStringLiteral("/Images/")))
                paths << target;
        }
        return paths;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_h.setUp(QSize(900, 640)));
        _h.server().onRegex("GET", QRegularExpression(QStringLiteral("^/emby/Items/p-[a-z]+/Images/Primary")),
                            FakeResponse::text(png(QColor(0x6a, 0x8c, 0xaf)), 200, "image/png"));
        _h.server().onRegex("GET", QRegularExpression(QStringLiteral("^/emby/Items/m1/Images/Chapter/")),
                            FakeResponse::text(png(QColor(0x40, 0x70, 0x50), QSize(160, 90)), 200, "image/png"));
        _h.server().onRegex("GET", QRegularExpression(QStringLiteral("^/emby/Items/[me]1/Images/Primary")),
                            FakeResponse::text(png(QColor(0xb0, 0x70, 0x40)), 200, "image/png"));
        _server = _h.addServer(QStringLiteral("Harbour"));
        _h.engine()->globalObject().setProperty(QStringLiteral("chapterLog"), _h.engine()->newQObject(&_log));
        QJSEngine::setObjectOwnership(&_log, QJSEngine::CppOwnership);
        UrlOpener::setOpener([this](const QUrl &url) {
            _opened << url;
            return true;
        });
    }
    void cleanupTestCase() { UrlOpener::setOpener({}); }
    void init()
    {
        _h.clear();
        _h.setDark(false);
        _h.setShellServer(_server);
        _h.server().clearRequests();
        _opened.clear();
        _log.chapters.clear();
    }

    void overviewIsEmptyWithoutOverview()
    {
        QQuickItem *view = show(QStringLiteral("ItemOverview"), QByteArrayLiteral("{\"Name\":\"N\",\"Id\":\"x\",\"Type\":\"Movie\",\"Taglines\":[\"Only a tagline\"],"
                                                                                  "\"People\":[{\"Name\":\"Ann\",\"Id\":\"p-ann\",\"Type\":\"Director\"}]}"));
        QVERIFY(view);
        QVERIFY(!view->isVisible());
        QVERIFY(!shown(QStringLiteral("overviewTagline")));
        QVERIFY(!shown(QStringLiteral("directorLink_0")));
    }

    void overviewWithTaglineAndDirectors()
    {
        QQuickItem *view = show(QStringLiteral("ItemOverview"), _movie, {{QStringLiteral("maxLines"), 2}});
        QVERIFY(view);
        QVERIFY(view->isVisible());
        QCOMPARE(text(QStringLiteral("overviewTagline")), QStringLiteral("The fog remembers."));
        QCOMPARE(_h.find(QStringLiteral("overviewText"))->property("maximumLineCount").toInt(), 2);
        QCOMPARE(_h.find(QStringLiteral("overviewText"))->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(text(QStringLiteral("directorLink_0")), QStringLiteral("Ann Director"));
        QCOMPARE(text(QStringLiteral("directorLink_1")), QStringLiteral("Cid Second"));
        QCOMPARE(text(QStringLiteral("directorLink_2")), QStringLiteral("Fay Third"));
        QVERIFY(!_h.find(QStringLiteral("directorLink_3")));
        shoot(QStringLiteral("overview"));

        _h.click(_h.find(QStringLiteral("directorLink_1")));
        QCOMPARE(_h.router()->currentPath(), QStringLiteral("/people"));
        QCOMPARE(_h.router()->currentPage()->argument().toString(), QStringLiteral("p-cid"));
        _h.router()->pop();
    }

    void overviewDialog_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("episodeLine");
        QTest::addColumn<QString>("shot");
        QTest::newRow("episode") << _episode << QSize(192, 108) << "Harbour Lights"
                                 << "S1E2-3 - Pilot"
                                 << "dialog-episode";
        QTest::newRow("movie") << _movie << QSize(104, 156) << "Night <b>Harbour</b>"
                               << ""
                               << "dialog-movie";
    }
    void overviewDialog()
    {
        QFETCH(QByteArray, json);
        QFETCH(QSize, picture);
        QFETCH(QString, title);
        QFETCH(QString, episodeLine);
        QFETCH(QString, shot);
        QVERIFY(show(QStringLiteral("ItemOverview"), json));
        QTRY_VERIFY(_h.find(QStringLiteral("overviewArea"))->height() > 0);
        QVERIFY(_h.waitForRendering());
        _h.click(_h.find(QStringLiteral("overviewArea")));
        QTRY_VERIFY2(shown(QStringLiteral("overviewPicture")),
                     qPrintable(QStringLiteral("picture %1, area %2x%3").arg(_h.find(QStringLiteral("overviewPicture")) != nullptr).arg(_h.find(QStringLiteral("overviewArea"))->width()).arg(_h.find(QStringLiteral("overviewArea"))->height())));
        QQuickItem *image = _h.find(QStringLiteral("overviewPicture"));
        QVERIFY(image);
        QCOMPARE(QSize(int(image->width()), int(image->height())), picture);
        QCOMPARE(text(QStringLiteral("overviewTitle")), title);
        QCOMPARE(shown(QStringLiteral("overviewEpisodeLine")), !episodeLine.isEmpty());
        if (!episodeLine.isEmpty())
            QCOMPARE(text(QStringLiteral("overviewEpisodeLine")), episodeLine);
        QVERIFY(text(QStringLiteral("overviewFullText")).startsWith(itemJson(json).value("Overview").toString()));
        QTRY_VERIFY(!imagePaths().isEmpty());
        QVERIFY(imagePaths().first().contains(QStringLiteral("/Images/Primary")));
        QTRY_COMPARE(image->property("status").toInt(), 1 /* Image.Ready */);
        QObject *popup = nullptr;
        for (QObject *child : _h.window()->contentItem()->findChildren<QObject *>()) {
            if (child->objectName() == QLatin1String("overviewDialog"))
                popup = child;
        }
        QQuickItem *panel = image->window() ? image : nullptr;
        QVERIFY(panel);
        shoot(shot);
        // A click outside closes it.
        QTest::mouseClick(_h.window(), Qt::LeftButton, {}, QPoint(5, _h.window()->height() - 5));
        QTRY_VERIFY(!_h.find(QStringLiteral("overviewPicture")));
        Q_UNUSED(popup);
    }

    void linkLinesOpenFilters_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("genre, numeric id") << "ItemGenres"
                                           << "genreLink_0" << 2 << "123"
                                           << "Drama";
        QTest::newRow("genre, text id") << "ItemGenres"
                                        << "genreLink_1" << 2 << "g2"
                                        << "Mystery";
        QTest::newRow("studio") << "ItemStudios"
                                << "studioLink_1" << 6 << "s8"
                                << "Gull & Co";
        QTest::newRow("tag") << "ItemTags"
                             << "tagLink_0" << 1 << "t1"
                             << "fog";
    }
    void linkLinesOpenFilters()
    {
        QFETCH(QString, type);
        QFETCH(QString, link);
        QFETCH(int, kind);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QVERIFY(show(type, _movie));
        QTRY_VERIFY(shown(link));
        QCOMPARE(_h.find(link)->property("textFormat").toInt(), int(Qt::PlainText));
        _h.click(_h.find(link));
        QCOMPARE(_h.router()->currentPath(), QStringLiteral("/view/filter"));
        const ViewFilter filter = ViewFilter::fromVariant(_h.router()->currentPage()->argument());
        QCOMPARE(int(filter.type()), kind);
        QCOMPARE(filter.id(), id);
        QCOMPARE(filter.name(), name);
        QVERIFY(!filter.parentId().has_value());
        _h.router()->pop();
    }

    void linkLinesAndRatingScreenshots()
    {
        QQuickItem *host = _h.showComponent(QStringLiteral("ItemOfficialRating"), {{QStringLiteral("item"), itemJson(_movie)}});
        QVERIFY(host);
        QCOMPARE(text(QStringLiteral("officialRatingText")), QStringLiteral("PG-13"));
        QVERIFY(host->isVisible());
        _h.clear();
        QQuickItem *none = _h.showComponent(QStringLiteral("ItemOfficialRating"), {{QStringLiteral("item"), itemJson(_episode)}});
        QVERIFY(none && !none->isVisible());
        _h.clear();
        QVERIFY(show(QStringLiteral("ItemGenres"), _movie));
        shoot(QStringLiteral("genres"));
        _h.clear();
        QVERIFY(show(QStringLiteral("ItemStudios"), _movie));
        shoot(QStringLiteral("studios"));
        _h.clear();
        QVERIFY(show(QStringLiteral("ItemOfficialRating"), _movie));
        shoot(QStringLiteral("rating"));
    }

    void externalLinks()
    {
        QVERIFY(show(QStringLiteral("ItemExternalUrls"), _movie));
        QTRY_VERIFY(shown(QStringLiteral("externalUrl_4")));
        const auto pictureOf = [this](int index) -> QString {
            QQuickItem *button = _h.find(QStringLiteral("externalUrl_%1").arg(index));
            return button ? button->property("picture").toString() : QStringLiteral("<none>");
        };
        QCOMPARE(pictureOf(0), QStringLiteral("imdb"));
        QCOMPARE(pictureOf(1), QStringLiteral("tmdb"));
        QCOMPARE(pictureOf(2), QStringLiteral("tvdbLight"));
        QCOMPARE(pictureOf(3), QStringLiteral("trakt"));
        QCOMPARE(pictureOf(4), QString());
        _h.setDark(true);
        QTRY_COMPARE(pictureOf(2), QStringLiteral("tvdbDark"));
        // The pictures are there (drawn at build time) at their heights.
        int loaded = 0;
        for (QQuickItem *picture : _h.findAll(QStringLiteral("externalUrlPicture"))) {
            if (picture->isVisible()) {
                QTRY_COMPARE(picture->property("status").toInt(), 1 /* Image.Ready */);
                QVERIFY(picture->height() >= 10 && picture->height() <= 14);
                ++loaded;
            }
        }
        QCOMPARE(loaded, 4);
        shoot(QStringLiteral("external-links"));

        _h.click(_h.find(QStringLiteral("externalUrl_0")));
        QCOMPARE(_opened, QList<QUrl>{QUrl(QStringLiteral("https://www.imdb.com/title/tt1"))});
        // Addresses that would start local programs are not opened.
        QQuickItem *row = _h.find(QStringLiteral("itemExternalUrls"));
        for (int index : {5, 6, 7}) {
            QMetaObject::invokeMethod(row, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 0 /* Beginning */));
            QQuickItem *button = nullptr;
            QTRY_VERIFY((button = _h.find(QStringLiteral("externalUrl_%1").arg(index))) && button->isVisible());
            QTest::qWait(50);
            _h.click(button);
        }
        QCOMPARE(_opened.size(), 1);
    }

    void itemImageUnboundedSide()
    {
        QQuickItem *bounded = show(QStringLiteral("ItemImage"), _movie, {{QStringLiteral("height"), 300.0}});
        QVERIFY(bounded);
        const QString both = QUrl::fromPercentEncoding(bounded->property("source").toString().toLatin1());
        QVERIFY2(both.contains(QStringLiteral("maxWidth=")) && both.contains(QStringLiteral("maxHeight=")), qPrintable(both));
        _h.clear();
        QQuickItem *view = show(QStringLiteral("ItemImage"), _movie,
                                {{QStringLiteral("height"), 300.0},
                                 {QStringLiteral("requestHeight"), std::numeric_limits<double>::infinity()}});
        QVERIFY(view);
        const QString source = QUrl::fromPercentEncoding(view->property("source").toString().toLatin1());
        QVERIFY2(source.contains(QStringLiteral("maxWidth=")), qPrintable(source));
        QVERIFY2(!source.contains(QStringLiteral("maxHeight=")), qPrintable(source));
        shoot(QStringLiteral("item-image"));
    }

    void peopleRow()
    {
        QQuickItem *row = show(QStringLiteral("ItemPeopleList"), _movie);
        QVERIFY(row);
        QCOMPARE(row->height(), 144 * 1.5 + 48);
        QTRY_VERIFY(shown(QStringLiteral("person_4")));
        const auto roleOf = [this](int index) {
            QQuickItem *tile = _h.find(QStringLiteral("person_%1").arg(index));
            for (QQuickItem *role : _h.findAll(QStringLiteral("personRole"))) {
                if (tile && tile->isAncestorOf(role))
                    return role->property("text").toString();
            }
            return QStringLiteral("<none>");
        };
        QCOMPARE(roleOf(0), QStringLiteral("Director"));
        QCOMPARE(roleOf(1), QStringLiteral("Harbour pilot"));
        QCOMPARE(roleOf(3), QStringLiteral("Actor"));
        QCOMPARE(roleOf(4), QString());
        QCOMPARE(_h.find(QStringLiteral("person_0"))->width(), 144.0);
        QTRY_VERIFY(imagePaths().size() >= 2);
        QTest::qWait(300);
        shoot(QStringLiteral("people-row"));

        // A person without a picture still opens the person page.
        _h.click(_h.find(QStringLiteral("person_3")));
        QCOMPARE(_h.router()->currentPath(), QStringLiteral("/people"));
        QCOMPARE(_h.router()->currentPage()->argument().toString(), QStringLiteral("p-dee"));
        _h.router()->pop();
    }

    void peopleRowBuildsOnlyVisibleTiles()
    {
        QJsonObject item = QJsonDocument::fromJson(_movie).object();
        QJsonArray people;
        for (int i = 0; i < 300; ++i)
            people.append(QJsonObject{{"Name", QStringLiteral("Person %1").arg(i)}, {"Id", QStringLiteral("p-%1").arg(i)}, {"Type", "Actor"}});
        item["People"] = people;
        QQuickItem *row = _h.showComponent(QStringLiteral("ItemPeopleList"), {{QStringLiteral("item"), item.toVariantMap()}});
        QVERIFY(row);
        QTRY_VERIFY(_h.find(QStringLiteral("person_4")));
        QTest::qWait(100);
        int built = 0;
        for (int i = 0; i < 300; ++i)
            built += _h.find(QStringLiteral("person_%1").arg(i)) ? 1 : 0;
        QVERIFY2(built > 3 && built < 20, qPrintable(QString::number(built)));
    }

    void rowsFollowCoverScale()
    {
        AppConfigUpdate change;
        change.coverScale = 1.5;
        QCoro::Task<bool> updating = AppConfigCubit::instance()->update(change);
        QVERIFY(show(QStringLiteral("ItemPeopleList"), _movie));
        QTRY_COMPARE(_h.find(QStringLiteral("person_0"))->width(), 216.0);
        QCOMPARE(_h.find(QStringLiteral("personPicture"))->height(), 324.0);
        _h.clear();
        QVERIFY(show(QStringLiteral("ItemChapterList"), _movie));
        QTRY_VERIFY(_h.find(QStringLiteral("chapter_0")));
        QCOMPARE(_h.find(QStringLiteral("chapter_0"))->width(), 300.0);
        QCOMPARE(_h.find(QStringLiteral("chapterPicture"))->height(), 168.75);
        AppConfigUpdate back;
        back.coverScale = 1.0;
        QCoro::Task<bool> restoring = AppConfigCubit::instance()->update(back);
        _h.clear();
        QVERIFY(show(QStringLiteral("ItemPeopleList"), _movie));
        QTRY_COMPARE(_h.find(QStringLiteral("person_0"))->width(), 144.0);
    }

    void chapterRow()
    {
        QVariantMap properties{{QStringLiteral("chapterAction"),
                                QVariant::fromValue(_h.engine()->evaluate(QStringLiteral("(function (c) { chapterLog.tapped(c) })")))}};
        QQuickItem *row = show(QStringLiteral("ItemChapterList"), _movie, properties);
        QVERIFY(row);
        QCOMPARE(row->height(), 200 * 9.0 / 16 + 44);
        QTRY_VERIFY(shown(QStringLiteral("chapter_2")));
        QStringList times;
        for (QQuickItem *time : _h.findAll(QStringLiteral("chapterTime")))
            times << time->property("text").toString();
        QCOMPARE(times, (QStringList{"00:00", "05:07", "02:04:04"}));
        QTRY_VERIFY(imagePaths().join(u' ').contains(QStringLiteral("/Images/Chapter/2")));
        QTest::qWait(300);
        shoot(QStringLiteral("chapter-row"));

        // A chapter without a picture can still be clicked; the action gets that chapter.
        _h.click(_h.find(QStringLiteral("chapter_1")));
        QCOMPARE(_log.chapters.size(), 1);
        const QVariantMap chapter = _log.chapters.first().toMap();
        QCOMPARE(chapter.value(QStringLiteral("Name")).toString(), QStringLiteral("The ship"));
        QCOMPARE(chapter.value(QStringLiteral("StartPositionTicks")).toLongLong(), 3070000000LL);
    }

    // Every link, button and tile carries a name for screen readers.
    void actingControlsAreNamed_data()
    {
        QTest::addColumn<QString>("type");
        for (const char *type : {"ItemOverview", "ItemGenres", "ItemStudios", "ItemTags", "ItemExternalUrls",
                                 "ItemPeopleList", "ItemChapterList"})
            QTest::newRow(type) << QString::fromLatin1(type);
    }
    void actingControlsAreNamed()
    {
        QFETCH(QString, type);
        QVERIFY(show(type, _movie));
        QVERIFY(_h.waitForRendering());
        int count = 0;
        const QStringList missing = blocks_accessible::nameless(_h.window()->contentItem(), &count);
        QVERIFY(count > 0);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    void emptyRowsKeepTheirHeight()
    {
        QQuickItem *people = show(QStringLiteral("ItemPeopleList"), _episode);
        QVERIFY(people);
        QCOMPARE(people->height(), 144 * 1.5 + 48);
        QVERIFY(!_h.find(QStringLiteral("person_0")));
        _h.clear();
        QQuickItem *chapters = show(QStringLiteral("ItemChapterList"), _episode);
        QVERIFY(chapters);
        QCOMPARE(chapters->height(), 200 * 9.0 / 16 + 44);
    }
};

QTEST_MAIN(TestItemBlocks)
#include "tst_item_blocks.moc"
