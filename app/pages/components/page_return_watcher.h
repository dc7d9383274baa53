#pragma once
// Tells a detail page that the user came back to it: each time the router's current page becomes
// the watched page again after another page was shown (a pop back to it, a switch back to its
// branch, the end of the in-app player). A page known only by its path counts as shown while the
// router's current path is that path. The first time a page is shown is no return: a page opened
// before its own push became current is not reloaded by that push. Every change between shown and
// hidden is told too (`shownChanged`), before `returned`.

#include <QObject>
#include <QPointer>
#include <QString>

class AppRouter;
class RoutePage;

class PageReturnWatcher : public QObject
{
    Q_OBJECT

public:
    PageReturnWatcher(AppRouter *router, RoutePage *page, QString path, QObject *parent = nullptr);

    // Ends the watch (the page goes); idempotent.
    void stop();

signals:
    void returned();
    // The page became shown or hidden; `isReturn`: `returned` follows.
    void shownChanged(bool shown, bool isReturn);

private:
    bool _isShown() const;
    void _onRouterChanged();

    QPointer<AppRouter> _router;
    QPointer<RoutePage> _page;
    QString _path;
    bool _shown = false;
    bool _seen = false;   // shown at least once since the watch began
};
