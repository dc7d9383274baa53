#pragma once
// What the tests of the player on the test desktop share: the clip's colour as the screen shows it,
// starting and stopping the player program as `app` does, the reports it sent, and the X server's
// view of windows, read as a window manager or a task bar reads it.

#include "clipfactory.h"
#include "fakehttpserver.h"
#include "servedclip.h"

#include <QImage>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace playerdesktop {

// The clip: one colour over the whole picture, so that anything else on the screen is drawn over it.
constexpr QRgb kClipColour = 0x1E50B4;

// The clip's colour as ffmpeg takes it ("0x1E50B4").
inline QString clipColourName()
{
    return QStringLiteral("0x%1").arg(kClipColour, 6, 16, QLatin1Char('0'));
}

inline bool isClipColour(QRgb c)
{
    return clips::near(c, qRed(kClipColour), qGreen(kClipColour), qBlue(kClipColour), 40);
}
// Drawn over the picture: far from the clip's colour (the clip's own pixels vary a little).
inline bool isDrawnOver(QRgb c)
{
    return !clips::near(c, qRed(kClipColour), qGreen(kClipColour), qBlue(kClipColour), 60);
}

// How many pixels of `image` in `area` `match` accepts.
inline int countIn(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &match)
{
    int n = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += match(image.pixel(x, y)) ? 1 : 0;
    }
    return n;
}

// The progress reports of the player with this event.
inline int reportsWith(const FakeHttpServer &server, const QString &event)
{
    int n = 0;
    for (const FakeRequest &r : servedclip::reports(server, QStringLiteral("Progress")))
        n += r.jsonObject().value("EventName").toString() == event ? 1 : 0;
    return n;
}

// Starts the player `program` on `startFile` as `app` does (its settings and cache folders in
// `dir`, which is also where it runs), its window at `geometry` (WxH+X+Y); `extraEnvironment`
// adds to the environment the player is given.
inline void startPlayer(QProcess &player, const QString &program, const QString &dir, const QString &startFile,
                        const QString &geometry, QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel,
                        const QProcessEnvironment &extraEnvironment = {})
{
    player.setWorkingDirectory(dir);
    player.setProcessChannelMode(channels);
    QProcessEnvironment environment = servedclip::playerEnvironment(dir);
    environment.insert(extraEnvironment);
    player.setProcessEnvironment(environment);
    player.start(program, {"--playbackData", startFile, "--geometry", geometry});
}

// Ends the player, killed when it has not ended 15 s after being asked to.
inline void stop(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 15000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// The X server's view of the windows, on a connection of its own.
struct XServer
{
    struct Deleter
    {
        void operator()(xcb_connection_t *c) const { xcb_disconnect(c); }
    };
    template <typename T>
    using Reply = std::unique_ptr<T, decltype(&free)>;

    std::unique_ptr<xcb_connection_t, Deleter> c{xcb_connect(nullptr, nullptr)};
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data->root;

    xcb_atom_t atom(const char *name) const
    {
        Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c.get(), xcb_intern_atom(c.get(), 0, strlen(name), name), nullptr),
                                         &free);
        return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    // A property of 32-bit values.
    QList<quint32> property(xcb_window_t w, const char *name, xcb_atom_t type) const
    {
        QList<quint32> out;
        Reply<xcb_get_property_reply_t> r(
            xcb_get_property_reply(c.get(), xcb_get_property(c.get(), 0, w, atom(name), type, 0, 1024), nullptr), &free);
        if (!r || r->format != 32)
            return out;
        const auto *v = static_cast<const quint32 *>(xcb_get_property_value(r.get()));
        for (int i = 0; i < xcb_get_property_value_length(r.get()) / 4; ++i)
            out << v[i];
        return out;
    }
    bool overrideRedirect(quint64 w) const
    {
        Reply<xcb_get_window_attributes_reply_t> r(
            xcb_get_window_attributes_reply(c.get(), xcb_get_window_attributes(c.get(), xcb_window_t(w)), nullptr), &free);
        return r && r->override_redirect;
    }
    bool viewable(quint64 w) const
    {
        Reply<xcb_get_window_attributes_reply_t> r(
            xcb_get_window_attributes_reply(c.get(), xcb_get_window_attributes(c.get(), xcb_window_t(w)), nullptr), &free);
        return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    int depth(quint64 w) const
    {
        Reply<xcb_get_geometry_reply_t> r(xcb_get_geometry_reply(c.get(), xcb_get_geometry(c.get(), xcb_window_t(w)), nullptr),
                                          &free);
        return r ? r->depth : 0;
    }
    // Where `w` lies on the screen.
    QRect onScreen(quint64 w) const
    {
        Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c.get(), xcb_get_geometry(c.get(), xcb_window_t(w)), nullptr),
                                          &free);
        Reply<xcb_translate_coordinates_reply_t> o(
            xcb_translate_coordinates_reply(c.get(), xcb_translate_coordinates(c.get(), xcb_window_t(w), root, 0, 0), nullptr),
            &free);
        return g && o ? QRect(o->dst_x, o->dst_y, g->width, g->height) : QRect();
    }
    quint64 transientFor(quint64 w) const
    {
        const QList<quint32> v = property(xcb_window_t(w), "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW);
        return v.isEmpty() ? 0 : v.first();
    }
    // The child of the root that holds `w`: the window manager's frame, or `w` itself.
    quint64 frameOf(quint64 w) const
    {
        xcb_window_t at = xcb_window_t(w);
        for (;;) {
            Reply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c.get(), xcb_query_tree(c.get(), at), nullptr), &free);
            if (!t || t->parent == root || t->parent == XCB_WINDOW_NONE)
                return at;
            at = t->parent;
        }
    }
    // The root's children in stacking order, bottom first.
    QList<quint64> stacking() const
    {
        QList<quint64> out;
        Reply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c.get(), xcb_query_tree(c.get(), root), nullptr), &free);
        if (t) {
            const xcb_window_t *children = xcb_query_tree_children(t.get());
            for (int i = 0; i < xcb_query_tree_children_length(t.get()); ++i)
                out << children[i];
        }
        return out;
    }
    quint64 activeWindow() const
    {
        const QList<quint32> v = property(root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
        return v.isEmpty() ? 0 : v.first();
    }
    // The windows the window manager manages (what a task bar lists) of process `pid`.
    QList<quint64> clientsOf(qint64 pid) const
    {
        QList<quint64> out;
        for (const quint32 w : property(root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
            const QList<quint32> p = property(w, "_NET_WM_PID", XCB_ATOM_CARDINAL);
            if (!p.isEmpty() && p.first() == quint32(pid))
                out << w;
        }
        return out;
    }
};

}   // namespace playerdesktop
