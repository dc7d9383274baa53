// The host window on a real X display carries the program icon the way window lists and task bars
// read it: the _NET_WM_ICON property, one picture per size. The largest is saved (ICON_OUTPUT) for a
// look.
#include "host_application.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QTest>

#include <xcb/xcb.h>

#include <cstring>
#include <memory>

using namespace zelvo::host;

namespace {

// The pictures of a _NET_WM_ICON value: width, height, then width x height ARGB words, repeated.
QList<QImage> netWmIcons(xcb_window_t window)
{
    QList<QImage> icons;
    xcb_connection_t *conn = xcb_connect(nullptr, nullptr);
    if (!conn || xcb_connection_has_error(conn))
        return icons;
    const char *name = "_NET_WM_ICON";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, strlen(name), name), nullptr);
    if (atom) {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            conn, xcb_get_property(conn, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 4 * 1024 * 1024), nullptr);
        if (reply) {
            const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
            const int words = xcb_get_property_value_length(reply) / 4;
            int at = 0;
            while (at + 2 <= words) {
                const int w = int(data[at]), h = int(data[at + 1]);
                at += 2;
                if (w <= 0 || h <= 0 || at + w * h > words)
                    break;
                QImage image(w, h, QImage::Format_ARGB32);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        image.setPixel(x, y, data[at + y * w + x]);
                icons.append(image);
                at += w * h;
            }
            free(reply);
        }
        free(atom);
    }
    xcb_disconnect(conn);
    return icons;
}

}   // namespace

class TestHostWindowIcon : public QObject
{
    Q_OBJECT

private slots:
    void windowListSeesTheProgramIcon()
    {
        HostApplication host(QStringList{}, qEnvironmentVariable("ZELVO_DATA_DIR"));
        QCoro::waitFor(host.start());
        QVERIFY(host.window());
        QTRY_VERIFY_WITH_TIMEOUT(host.window()->isVisible(), 20000);

        QList<QImage> icons;
        QTRY_VERIFY_WITH_TIMEOUT(!(icons = netWmIcons(xcb_window_t(host.window()->winId()))).isEmpty(), 10000);
        QList<int> sizes;
        for (const QImage &icon : icons)
            sizes.append(icon.width());
        for (int size : {16, 32, 48})
            QVERIFY2(sizes.contains(size), qPrintable(QStringLiteral("no %1 px icon in %2").arg(size).arg(sizes.size())));

        QImage largest;
        for (const QImage &icon : icons) {
            if (icon.width() > largest.width())
                largest = icon;
        }
        const QString output = qEnvironmentVariable("ICON_OUTPUT");
        if (!output.isEmpty())
            QVERIFY(largest.save(output));
        // A blue tile with a white play mark in the middle and clear corners.
        const int s = largest.width();
        QCOMPARE(qAlpha(largest.pixel(0, 0)), 0);
        const QColor centre = largest.pixelColor(s * 17 / 32, s / 2);
        QVERIFY2(centre.red() > 240 && centre.green() > 240 && centre.blue() > 240, qPrintable(centre.name()));
        const QColor tile = largest.pixelColor(s / 8, s / 2);
        QVERIFY2(tile.alpha() == 255 && tile.blue() > tile.red() + 80, qPrintable(tile.name()));
        host.shutdown();
    }
};

QTEST_MAIN(TestHostWindowIcon)
#include "tst_host_window_icon.moc"
