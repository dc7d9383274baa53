/* desktop_ready: waits until the parts of a test desktop answer on the X display, then exits 0.
 *   --wm          a window manager stands (the root's _NET_SUPPORTING_WM_CHECK names a window)
 *   --compositor  a compositing manager owns _NET_WM_CM_S<screen>
 *   --tray        a tray host owns _NET_SYSTEM_TRAY_S<screen>
 *   --no-compositor  nobody owns _NET_WM_CM_S<screen> (checked once, at the end)
 * Exits 1 naming what did not come within the time-out (--timeout-ms, default 20000). The parts
 * announce themselves only through these properties and selections, which X offers no event for
 * without extensions; they are read every 20 ms. */
#include <xcb/xcb.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

static int owned(xcb_connection_t *c, xcb_atom_t selection)
{
    xcb_get_selection_owner_reply_t *r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), NULL);
    int yes = r && r->owner != XCB_WINDOW_NONE;
    free(r);
    return yes;
}

static int wmStands(xcb_connection_t *c, xcb_window_t root, xcb_atom_t check)
{
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), NULL);
    int yes = r && xcb_get_property_value_length(r) == 4;
    free(r);
    return yes;
}

static long long nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

int main(int argc, char **argv)
{
    int wantWm = 0, wantCm = 0, wantTray = 0, wantNoCm = 0;
    long long timeoutMs = 20000;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--wm"))
            wantWm = 1;
        else if (!strcmp(argv[i], "--compositor"))
            wantCm = 1;
        else if (!strcmp(argv[i], "--no-compositor"))
            wantNoCm = 1;
        else if (!strcmp(argv[i], "--tray"))
            wantTray = 1;
        else if (!strcmp(argv[i], "--timeout-ms") && i + 1 < argc)
            timeoutMs = atoll(argv[++i]);
        else {
            fprintf(stderr, "desktop_ready: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(NULL, &screenNumber);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "desktop_ready: cannot connect to the display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    const xcb_window_t root = it.data->root;
    char name[64];
    snprintf(name, sizeof name, "_NET_WM_CM_S%d", screenNumber);
    const xcb_atom_t cm = atom(c, name);
    snprintf(name, sizeof name, "_NET_SYSTEM_TRAY_S%d", screenNumber);
    const xcb_atom_t tray = atom(c, name);
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");

    const long long deadline = nowMs() + timeoutMs;
    int wm = 0, comp = 0, tr = 0;
    for (;;) {
        wm = !wantWm || wmStands(c, root, check);
        comp = !wantCm || owned(c, cm);
        tr = !wantTray || owned(c, tray);
        if ((wm && comp && tr) || nowMs() > deadline)
            break;
        struct timespec pause = {0, 20 * 1000 * 1000};
        nanosleep(&pause, NULL);
    }
    int ok = wm && comp && tr;
    if (!wm)
        fprintf(stderr, "desktop_ready: no window manager\n");
    if (!comp)
        fprintf(stderr, "desktop_ready: no compositing manager\n");
    if (!tr)
        fprintf(stderr, "desktop_ready: no tray host\n");
    if (wantNoCm && owned(c, cm)) {
        fprintf(stderr, "desktop_ready: a compositing manager runs where none should\n");
        ok = 0;
    }
    xcb_disconnect(c);
    return ok ? 0 : 1;
}
