/*
 * Shows a scene with an episode sheet and search covers, all fed with one red picture, and probes
 * the grabbed window at the corners and inside of one thumbnail and one cover. The order matters:
 * episodes first, then the opened sheet, then loaded images, then a sheet at rest, and only then
 * the shot. Positions come from the live items and are scaled to the pixels of the shot.
 */
#include "playerstage.h"
#include "qmlregistration.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// The play list thumbnails (radius 8) and the danmaku search covers (radius 10) on the GL display:
// red square pictures come out with rounded corners, marks and all. The shot is saved
// (ROUNDED_OUTPUT) for a look.
class TstRoundedPictures : public QObject
{
    Q_OBJECT

private:
    // Searches depth first, starting with the item itself, and returns the first match or null. It
    // follows the visual children, since items made by a view's delegate need not be QObject
    // children of what shows them.
    static QQuickItem *find(QQuickItem *item, const QString &name)
    {
        if (item->objectName() == name)
            return item;
        const QList<QQuickItem *> children = item->childItems();
        for (QQuickItem *c : children) {
            if (QQuickItem *hit = find(c, name))
                return hit;
        }
        return nullptr;
    }

    // Leaves some tolerance for rendering, yet a half-covered edge pixel such as (128, 0, 0) no
    // longer counts as red.
    static bool isRed(const QColor &c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }

    // The picture's corner pixel is not red, the pixels a little inside along the edges and at the
    // centre are.
    static void checkRounded(const QImage &shot, const QRectF &r, int radius)
    {
        // The right and bottom edges lie just past the last pixel, hence the 1 taken off: a
        // picture from 100 with a width of 80 ends at 180, and its last column is 179. A failed
        // check leaves only this helper, so the caller goes on to the next picture.
        const int left = qRound(r.left()), top = qRound(r.top());
        const int right = qRound(r.right()) - 1, bottom = qRound(r.bottom()) - 1;
        for (const QPoint &corner : {QPoint(left, top), QPoint(right, top), QPoint(left, bottom), QPoint(right, bottom)}) {
            const QColor c = shot.pixelColor(corner);
            QVERIFY2(!isRed(c), qPrintable(QStringLiteral("corner %1,%2 is %3").arg(corner.x()).arg(corner.y()).arg(c.name())));
        }
        // Just inside the rounding on the diagonal, and on the straight edges.
        const int in = radius;
        // The point one radius in from both edges is the centre of the corner's arc, so it is red
        // however the rounding is smoothed. The edge points lie halfway along, clear of the arcs.
        for (const QPoint &p : {QPoint(left + in, top + in), QPoint(right - in, bottom - in), QPoint(left + 1, (top + bottom) / 2),
                                QPoint((left + right) / 2, top + 1)}) {
            const QColor c = shot.pixelColor(p);
            QVERIFY2(isRed(c), qPrintable(QStringLiteral("inside %1,%2 is %3").arg(p.x()).arg(p.y()).arg(c.name())));
        }
    }

private slots:
    void roundedCorners()
    {
        // Types must be registered before a document that uses them is compiled.
        registerPlayerQmlTypes();
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        PlayerStage stage;
        const QString picture = QStringLiteral(TEST_SOURCE_DIR "/data/red.svg");
        stage.servePictures(picture);
        MpvPlayer *player = stage.player({{QStringLiteral("item"), QVariantMap{{QStringLiteral("Id"), QStringLiteral("ep2")}, {QStringLiteral("IndexNumber"), 2}}},
                                          {QStringLiteral("episodes"), QVariantList{1, 2}}});
        QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(TEST_SOURCE_DIR "/data/RoundedPictures.qml")));
        QScopedPointer<QObject> object(component.createWithInitialProperties(
            {{QStringLiteral("picture"), QUrl::fromLocalFile(picture)}, {QStringLiteral("player"), QVariant::fromValue(player)}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *scene = qobject_cast<QQuickItem *>(object.data());
        QVERIFY(scene);

        QQuickWindow window;
        window.resize(int(scene->width()), int(scene->height()));
        scene->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Polls until both episodes have arrived; the sheet is opened only after that.
        QTRY_COMPARE(player->getEpisodes().size(), 2);
        QVERIFY(QMetaObject::invokeMethod(scene->property("sheet").value<QObject *>(), "open"));

        QQuickItem *thumbnail = nullptr;
        // The search is repeated on each try, because the thumbnail may not exist until the opened
        // sheet has built its entries.
        QTRY_VERIFY((thumbnail = find(window.contentItem(), QStringLiteral("episodePicture0"))));
        QQuickItem *cover = find(window.contentItem(), QStringLiteral("searchCover0"));
        QVERIFY(cover);
        QCOMPARE(thumbnail->property("radius").toInt(), 8);
        QCOMPARE(cover->property("radius").toInt(), 10);
        QVERIFY(thumbnail->property("rounded").toBool());
        QVERIFY(cover->property("rounded").toBool());
        // An image still loading would show no red, and the inside checks would fail for the wrong
        // reason.
        QTRY_COMPARE(find(thumbnail, QStringLiteral("pictureImage"))->property("status").toInt(), 1);   // Image.Ready
        QTRY_COMPARE(find(cover, QStringLiteral("pictureImage"))->property("status").toInt(), 1);
        // The sheet slides in; wait until it is in place.
        QTRY_VERIFY(thumbnail->mapToScene(QPointF(0, 0)).x() + thumbnail->width() <= window.width() - 200);
        // The condition above can already hold while the sheet is moving. The rectangles are
        // computed after the shot, so the items must be at rest for both to agree.
        QTest::qWait(500);

        const QImage shot = window.grabWindow().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!shot.isNull());
        const qreal dpr = shot.devicePixelRatio();
        // Items are measured in logical units but the shot in device pixels: at a ratio of 1.5 an
        // item at x 100 starts at pixel 150.
        const auto rectOf = [dpr](QQuickItem *item) {
            const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            return QRectF(r.topLeft() * dpr, r.size() * dpr);
        };
        // Saved before the corner checks, so a failing run leaves its picture too.
        const QString output = qEnvironmentVariable("ROUNDED_OUTPUT");
        if (!output.isEmpty())
            QVERIFY(shot.save(output));
        // Rounded up so that the inner point never falls short of the arc's centre: 8 at a ratio
        // of 1.3 is 10.4, which gives 11.
        checkRounded(shot, rectOf(thumbnail), qCeil(8 * dpr));
        checkRounded(shot, rectOf(cover), qCeil(10 * dpr));
    }
};

QTEST_MAIN(TstRoundedPictures)
#include "tst_roundedpictures.moc"
