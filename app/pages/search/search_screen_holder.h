#pragma once
// SearchScreenHolder: the search page of the current server. It takes the shell's search text
// (textChanged, debounced: 500 ms while typing, at once when cleared; a text equal to the last one
// searched is skipped), the seven item-type toggles (movies and series on at start; the last one
// on cannot be turned off) and runs the search as one paged list of the server (50 a page, sorted
// by name) through a PagedListController.
//
// The HTTP stack cannot cancel a request, so every search is numbered: an answer of an older
// search (a changed keyword or types, or a cleared text) never reaches the page, neither its first
// page nor a further one (the list drops pages of every reload but the last, and the page status
// follows the last search only).
//
//     QML:  SearchScreenHolder { routePage: root.routePage }
//           holder.textChanged(homeState.searchText)
//           holder.status: "none" | "loading" | "success" | "failure"; holder.controller.model
//           holder.filter[i] / holder.setFilterFlag(i, on); holder.retry()

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "common/router/app_router.h"
#include "common/state/paged_item_list_cubit.h"
#include "common/state/paged_list_controller.h"
#include "models/local/emby_server.h"
#include "models/local/item_type.h"

class SearchScreenHolder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RoutePage *routePage READ routePage WRITE setRoutePage NOTIFY ready)
    Q_PROPERTY(PagedListController *controller READ controller NOTIFY ready)
    Q_PROPERTY(QVariant serverId READ serverIdValue NOTIFY ready)
    Q_PROPERTY(QString keyword READ keyword NOTIFY statusChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QVariantList filter READ filterList NOTIFY filterChanged)
    Q_PROPERTY(QStringList filterLabelKeys READ filterLabelKeys CONSTANT)
    Q_PROPERTY(bool portrait READ isPortrait NOTIFY layoutChanged)

public:
    static constexpr int typeCount = 7;
    static constexpr int pageSize = 50;
    static constexpr int debounceMs = 500;

    explicit SearchScreenHolder(QObject *parent = nullptr);
    ~SearchScreenHolder() override;

    RoutePage *routePage() const { return _routePage; }
    void setRoutePage(RoutePage *page);
    // The server searched (a page without a routed page, e.g. in tests).
    void setServer(EmbyServer server);

    PagedListController *controller() const { return _controller; }
    QVariant serverIdValue() const { return _server.id() ? QVariant(*_server.id()) : QVariant(); }
    QString keyword() const { return _keyword; }
    QString status() const { return _status; }
    QVariantList filterList() const;
    QStringList filterLabelKeys() const;
    bool isPortrait() const;

    // The item types of the toggles that are on, in toggle order.
    static QList<ItemType> includeItemTypes(const QList<bool> &filter);
    // The term sent: a one-character keyword gets "." appended; otherwise untouched (not trimmed).
    static QString searchTerm(const QString &keyword);

    // The shell's text changed: restarts the debounce (`delayMs`, 0 for an empty text).
    Q_INVOKABLE void textChanged(const QString &text, int delayMs = debounceMs);
    // Searches `keyword` with the current toggles; the empty text clears the results at once.
    Q_INVOKABLE void search(const QString &keyword);
    // Turns a type toggle on or off and searches again; turning off the last one changes nothing.
    Q_INVOKABLE void setFilterFlag(int index, bool on);
    // The error view's retry: the same search again.
    Q_INVOKABLE void retry() { search(_keyword); }

signals:
    void ready();
    void statusChanged();
    void filterChanged();
    void layoutChanged();

private:
    QCoro::Task<void> _run(quint64 generation);
    void _setStatus(const QString &status);
    void _debounced();

    QPointer<RoutePage> _routePage;
    bool _set = false;
    EmbyServer _server;
    PagedItemListCubit *_list = nullptr;
    PagedListController *_controller = nullptr;
    QTimer _debounce;
    QString _pendingText;
    QString _lastText;
    QString _keyword;
    QList<bool> _filter{true, true, false, false, false, false, false};
    // The toggles of the search shown (what its further pages ask for).
    QList<bool> _searchedFilter;
    QString _status = QStringLiteral("none");
    // Number of the last search (or clearing); an older one's outcome is dropped.
    quint64 _generation = 0;
};
