#pragma once
// The home a start-up bench runs `Zelvo Kivra` in: one stored server whose home has rows and
// pictures, served by the bench's loopback fake server.
//
// - serveBenchHome(): the server's answers (login check, a carousel of 10 recommendations with
//   backdrops and logos, continue watching of 8 episodes, two libraries with 16 latest posters
//   each, every picture as a JPEG of its kind; with `sizedPictures`, each no larger than the
//   `maxWidth` and `maxHeight` asked, as Emby and Jellyfin answer);
// - benchChildEnvironment(): a child's environment whose home folder is `home`;
// - seedBenchHome(): stores the server in a home where the program reads it (the database in the
//   application-support folder, its secrets under the home's key), by the program bench_seed_server;
// - benchHomeShown(): whether a window shows the home page with its rows (read while the items
//   stand still: at the end of a synchronisation, or on the GUI thread).
// No header of the program's libraries: the benches that start the host link none of them (see
// seed/bench_seed_server.cpp).
#include "fakehttpserver.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QProcessEnvironment>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <cstdio>
#include <memory>

namespace bench_home {

// The floor of the benches: a 1280 x 800 Qt Quick window filled by one dark rectangle (not shown).
inline bool fillBareWindow(QQuickWindow &window, QQmlEngine &engine)
{
    window.resize(1280, 800);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nRectangle { color: \"#202020\" }", QUrl());
    auto *item = qobject_cast<QQuickItem *>(component.create());
    if (!item)
        return false;
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    return true;
}

inline constexpr const char *kUserPath = "/emby/Users/u-carol";
// The rows the home page shows for this server: continue watching, the library row and one latest
// row per library (an Emby server has no next-up row).
inline constexpr int kRows = 4;

// A picture of `size` in the colour of `seed`, with a gradient and a band, as a JPEG (posters,
// backdrops, thumbs) or a PNG with transparency (logos).
inline QByteArray benchPicture(QSize size, int seed, bool logo)
{
    QImage image(size, logo ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(logo ? Qt::transparent : QColor::fromHsv((seed * 47) % 360, 120, 90));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (logo) {
        painter.setBrush(QColor(255, 255, 255, 230));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(0, size.height() * 0.2, size.width() * 0.9, size.height() * 0.6), 12, 12);
    } else {
        QLinearGradient gradient(0, 0, size.width(), size.height());
        gradient.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 140, 200));
        gradient.setColorAt(1, QColor::fromHsv((seed * 47 + 60) % 360, 160, 60));
        painter.fillRect(image.rect(), gradient);
        painter.fillRect(QRect(0, size.height() * 2 / 3, size.width(), size.height() / 8), QColor(0, 0, 0, 90));
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, logo ? "PNG" : "JPEG", logo ? -1 : 85);
    return bytes;
}

inline QJsonObject benchItem(const QString &id, const QString &name, const QString &type, int seed)
{
    QJsonObject item{{QStringLiteral("Id"), id},
                     {QStringLiteral("Name"), name},
                     {QStringLiteral("Type"), type},
                     {QStringLiteral("ProductionYear"), 1990 + seed % 30},
                     {QStringLiteral("CommunityRating"), 6.0 + (seed % 30) / 10.0},
                     {QStringLiteral("PrimaryImageAspectRatio"), type == QLatin1String("Episode") ? 1.78 : 0.67},
                     {QStringLiteral("ImageTags"), QJsonObject{{QStringLiteral("Primary"), QStringLiteral("p%1").arg(seed)}, {QStringLiteral("Thumb"), QStringLiteral("t%1").arg(seed)}}},
                     {QStringLiteral("BackdropImageTags"), QJsonArray{QStringLiteral("b%1").arg(seed)}},
                     {QStringLiteral("UserData"), QJsonObject{{QStringLiteral("Played"), false}, {QStringLiteral("IsFavorite"), false}}}};
    return item;
}

inline QByteArray itemsAnswer(const QJsonArray &items)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("Items"), items}, {QStringLiteral("TotalRecordCount"), items.size()}})
        .toJson(QJsonDocument::Compact);
}

// A picture scaled down (never up) to fit in `maxWidth` × `maxHeight` of the request, keeping its
// aspect ratio, in its own format, as Emby's and Jellyfin's image endpoints answer; as it is when
// the request asks no size or it fits.
inline QByteArray benchPictureAsAsked(const QByteArray &picture, const char *format, const FakeRequest &request)
{
    int maxWidth = 0;
    int maxHeight = 0;
    for (const auto &[key, value] : request.queryItems) {
        if (key.compare(QLatin1String("maxWidth"), Qt::CaseInsensitive) == 0)
            maxWidth = value.toInt();
        else if (key.compare(QLatin1String("maxHeight"), Qt::CaseInsensitive) == 0)
            maxHeight = value.toInt();
    }
    const QImage image = QImage::fromData(picture);
    if (image.isNull() || ((maxWidth <= 0 || image.width() <= maxWidth) && (maxHeight <= 0 || image.height() <= maxHeight)))
        return picture;
    const QSize bound(maxWidth > 0 ? maxWidth : image.width(), maxHeight > 0 ? maxHeight : image.height());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(&buffer, format, 90);
    return bytes;
}

inline void serveBenchHome(FakeHttpServer &server, bool sizedPictures = false)
{
    server.setDefaultResponse(FakeResponse::notFound());
    const QString user = QString::fromLatin1(kUserPath);
    server.on("GET", user, FakeResponse::json(R"({"Name":"carol","Id":"u-carol"})"));

    QJsonArray recommend;
    for (int i = 0; i < 10; ++i) {
        QJsonObject item = benchItem(QStringLiteral("r%1").arg(i), QStringLiteral("Pick %1").arg(i),
                                     i % 2 ? QStringLiteral("Series") : QStringLiteral("Movie"), i);
        QJsonObject tags = item.value(QStringLiteral("ImageTags")).toObject();
        tags.insert(QStringLiteral("Logo"), QStringLiteral("l%1").arg(i));
        item.insert(QStringLiteral("ImageTags"), tags);
        item.insert(QStringLiteral("OfficialRating"), QStringLiteral("PG-13"));
        item.insert(QStringLiteral("Genres"), QJsonArray{QStringLiteral("Drama"), QStringLiteral("Mystery")});
        item.insert(QStringLiteral("Overview"), QStringLiteral("A story told over many evenings, of a family, a city "
                                                               "and the river between them."));
        recommend.append(item);
    }
    server.on("GET", user + QStringLiteral("/Items"), FakeResponse::json(itemsAnswer(recommend)));

    const auto episodes = [](const QString &prefix, int seed) {
        QJsonArray list;
        for (int i = 0; i < 8; ++i) {
            QJsonObject item = benchItem(prefix + QString::number(i), QStringLiteral("Episode %1").arg(i + 1),
                                         QStringLiteral("Episode"), seed + i);
            item.insert(QStringLiteral("SeriesName"), QStringLiteral("Series %1").arg(i));
            item.insert(QStringLiteral("ParentIndexNumber"), 1);
            item.insert(QStringLiteral("IndexNumber"), i + 1);
            item.insert(QStringLiteral("RunTimeTicks"), qint64(24) * 60 * 10000000);
            list.append(item);
        }
        return list;
    };
    server.on("GET", user + QStringLiteral("/Items/Resume"), FakeResponse::json(itemsAnswer(episodes(QStringLiteral("e"), 20))));
    server.on("GET", user + QStringLiteral("/Views"),
              FakeResponse::json(itemsAnswer(
                  {QJsonObject{{QStringLiteral("Id"), QStringLiteral("lib-movies")}, {QStringLiteral("Name"), QStringLiteral("Movies")}, {QStringLiteral("Type"), QStringLiteral("CollectionFolder")}, {QStringLiteral("CollectionType"), QStringLiteral("movies")}, {QStringLiteral("ImageTags"), QJsonObject{{QStringLiteral("Primary"), QStringLiteral("v1")}}}},
                   QJsonObject{{QStringLiteral("Id"), QStringLiteral("lib-tv")}, {QStringLiteral("Name"), QStringLiteral("Shows")}, {QStringLiteral("Type"), QStringLiteral("CollectionFolder")}, {QStringLiteral("CollectionType"), QStringLiteral("tvshows")}, {QStringLiteral("ImageTags"), QJsonObject{{QStringLiteral("Primary"), QStringLiteral("v2")}}}}})));
    server.on("GET", user + QStringLiteral("/Items/Latest"), [](const FakeRequest &request) {
        const bool movies = request.queryItem(QStringLiteral("ParentId")) == QLatin1String("lib-movies");
        QJsonArray list;
        for (int i = 0; i < 16; ++i) {
            const int seed = (movies ? 40 : 60) + i;
            list.append(benchItem(QStringLiteral("%1%2").arg(movies ? QStringLiteral("m") : QStringLiteral("s")).arg(i),
                                  QStringLiteral("%1 %2").arg(movies ? QStringLiteral("Film") : QStringLiteral("Show")).arg(i),
                                  movies ? QStringLiteral("Movie") : QStringLiteral("Series"), seed));
        }
        return FakeResponse::json(QJsonDocument(list).toJson(QJsonDocument::Compact));
    });

    // Pictures by kind, a few colours each; the same address always gets the same picture.
    struct Pictures
    {
        QList<QByteArray> poster, wide, backdrop, logo;
    };
    auto pictures = std::make_shared<Pictures>();
    for (int i = 0; i < 6; ++i) {
        pictures->poster << benchPicture(QSize(300, 450), i, false);
        pictures->wide << benchPicture(QSize(480, 270), i + 10, false);
        pictures->backdrop << benchPicture(QSize(1280, 720), i + 20, false);
        pictures->logo << benchPicture(QSize(400, 150), i, true);
    }
    server.onRegex("GET", QRegularExpression(QStringLiteral("^/emby/Items/([^/]+)/Images/([^/]+)")), [pictures, sizedPictures](const FakeRequest &request) {
        static const QRegularExpression path(QStringLiteral("^/emby/Items/([^/]+)/Images/([^/]+)"));
        const QRegularExpressionMatch match = path.match(request.path);
        const QString id = match.captured(1);
        const QString kind = match.captured(2).toLower();
        const int pick = int(qHash(id) % 6);
        QByteArray body;
        QByteArray type = "image/jpeg";
        if (kind == QLatin1String("logo")) {
            body = pictures->logo.at(pick);
            type = "image/png";
        } else if (kind == QLatin1String("backdrop")) {
            body = pictures->backdrop.at(pick);
        } else if (kind == QLatin1String("thumb")) {
            body = pictures->wide.at(pick);
        } else {
            body = pictures->poster.at(pick);
        }
        if (sizedPictures)
            body = benchPictureAsAsked(body, type == "image/png" ? "PNG" : "JPEG", request);
        return FakeResponse::text(body, 200, type);
    });
}

// A child's environment with its home (and every XDG folder) in `home`.
inline QProcessEnvironment benchChildEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    QDir().mkpath(home + QStringLiteral("/run"));
    QFile::setPermissions(home + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return env;
}

// Stores the server at `serverUrl` in `home` (as benchChildEnvironment() sets it up) by running
// bench_seed_server, which sits beside the bench. False when it did not store it.
inline bool seedBenchHome(const QString &home, const QUrl &serverUrl)
{
    QProcess seed;
    QProcessEnvironment env = benchChildEnvironment(home);
    env.insert(QStringLiteral("ZELVO_BENCH_SERVER"), serverUrl.toString());
    seed.setProcessEnvironment(env);
    seed.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_seed_server"), {});
    if (!seed.waitForFinished(60000) || seed.readAllStandardOutput().trimmed() != "seeded") {
        std::fprintf(stderr, "the server was not stored: %s\n", seed.readAllStandardError().constData());
        return false;
    }
    return true;
}

// ZELVO_BENCH_THEME=light|dark|system: stores that theme in `home`'s preferences (the program's
// default: dark). True when unset or stored.
inline bool storeBenchTheme(const QString &home)
{
    if (!qEnvironmentVariableIsSet("ZELVO_BENCH_THEME"))
        return true;
    const QString folder = home + QStringLiteral("/.local/share/com.ferrow/Zelvo");
    QFile preferences(folder + QStringLiteral("/shared_preferences.json"));
    QJsonObject entries;
    if (preferences.open(QIODevice::ReadOnly))
        entries = QJsonDocument::fromJson(preferences.readAll()).object();
    preferences.close();
    const QByteArray config = "{\"themeMode\":\"" + qgetenv("ZELVO_BENCH_THEME") + "\"}";
    entries.insert(QStringLiteral("appConfig"), QString::fromUtf8(config));
    return QDir().mkpath(folder) && preferences.open(QIODevice::WriteOnly) && preferences.write(QJsonDocument(entries).toJson()) > 0;
}

// The first item named `name` in the visual tree under `root` that is visible.
inline QQuickItem *findShown(QQuickItem *root, const QString &name)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findShown(child, name))
            return found;
    }
    return nullptr;
}

// What the window shows of the home page: whether the home page is shown, how many rows its list
// holds, whether the carousel is there and whether the first row has its tiles.
struct BenchHomeView
{
    bool page = false;
    int rows = 0;
    bool header = false;
    bool tiles = false;

    bool complete() const { return page && rows >= kRows && header && tiles; }
    QByteArray describe() const
    {
        return QByteArray("home page ") + (page ? "shown" : "not shown") + ", " + QByteArray::number(rows) + " of "
            + QByteArray::number(kRows) + " rows, carousel " + (header ? "shown" : "missing") + ", first row's tiles "
            + (tiles ? "made" : "missing");
    }
};

inline BenchHomeView benchHomeShown(QQuickWindow *window)
{
    BenchHomeView view;
    QQuickItem *page = window ? findShown(window->contentItem(), QStringLiteral("homePage")) : nullptr;
    if (!page)
        return view;
    view.page = true;
    QQuickItem *list = findShown(page, QStringLiteral("homeList"));
    view.rows = list ? list->property("count").toInt() : 0;
    view.header = findShown(page, QStringLiteral("homeRecommend")) != nullptr;
    view.tiles = findShown(page, QStringLiteral("episodeCover_0")) || findShown(page, QStringLiteral("itemCover_0"));
    return view;
}

// The pictures a window shows, read while the items stand still: every Image (or the shape drawn
// from a hidden Image's texture, as a rounded picture is) with an address, some of it inside the
// window and inside every clipping item above it, under no item faded out. `loaded` counts those
// whose picture has come (its fade-in has begun), `shown` those loaded and fully faded in, `failed`
// those whose load ended in an error.
struct BenchPictures
{
    int inView = 0;
    int loaded = 0;
    int shown = 0;
    int failed = 0;

    bool complete() const { return inView > 0 && shown + failed == inView; }
    bool allLoaded() const { return inView > 0 && loaded + failed == inView; }
    QByteArray describe() const
    {
        return QByteArray::number(shown) + " of " + QByteArray::number(inView) + " pictures in view shown ("
            + QByteArray::number(loaded) + " loaded), " + QByteArray::number(failed) + " failed";
    }
};

namespace detail {
inline void countPictures(QQuickItem *item, const QRectF &view, qreal opacity, BenchPictures &pictures)
{
    const bool image = item->inherits("QQuickImageBase");
    // A rounded picture's Image is hidden and drawn by a shape beside it: its parent tells.
    const bool drawnByShape = image && !item->isVisible() && item->parentItem() && item->parentItem()->isVisible()
        && !item->property("source").toUrl().isEmpty() && item->objectName() == QLatin1String("zelvoImagePicture");
    if (!item->isVisible() && !drawnByShape)
        return;
    if (image) {
        // What is above the Image decides whether it is seen at all; the program's pictures fade in
        // through their own opacity, and count once that has ended.
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).intersected(view);
        const QUrl source = item->property("source").toUrl();
        if (!source.isEmpty() && opacity > 0.01 && rect.width() >= 1 && rect.height() >= 1) {
            ++pictures.inView;
            const int status = item->property("status").toInt();   // Null, Ready, Loading, Error
            if (status == 3) {
                ++pictures.failed;
            } else if (status == 1) {
                ++pictures.loaded;
                if (item->objectName() != QLatin1String("zelvoImagePicture") || item->opacity() >= 0.999)
                    ++pictures.shown;
            }
        }
        return;
    }
    const qreal below = opacity * item->opacity();
    if (below <= 0.01)
        return;
    QRectF inner = view;
    if (item->clip())
        inner = view.intersected(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
    if (inner.isEmpty())
        return;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        countPictures(child, inner, below, pictures);
}
}   // namespace detail

inline BenchPictures benchPicturesShown(QQuickWindow *window)
{
    BenchPictures pictures;
    if (window)
        detail::countPictures(window->contentItem(), QRectF(0, 0, window->width(), window->height()), 1.0, pictures);
    return pictures;
}

}   // namespace bench_home
