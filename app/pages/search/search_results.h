#pragma once
// What the search page's lists bind to.
//
// SearchServerResult: one server of the page (a tab) and its entry of the search: the server's
// name and pictures, the status of its first page and of its further pages, and its items as an
// ItemListModel that changes row by row (a further page inserts rows, a favourite change updates
// one). A server without an entry has status "none".
//
// FederatedSearchSections: the sections of the "All" tab, one per entry that found items, in the
// order of the entries; rows are inserted, removed and moved, so the other sections keep their
// scroll positions.

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "common/state/item_list_model.h"
#include "pages/search/search_cubit.h"

class SearchServerResult : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SearchScreenHolder")
    Q_PROPERTY(QVariant serverId READ serverIdValue CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString iconSource READ iconSource CONSTANT)
    Q_PROPERTY(QString avatarSource READ avatarSource CONSTANT)
    Q_PROPERTY(bool isJellyfin READ isJellyfin CONSTANT)
    // "none" | "loading" | "success" | "failure"
    Q_PROPERTY(QString status READ status NOTIFY changed)
    // "idle" | "loading" | "success" | "failure"
    Q_PROPERTY(QString loadMoreStatus READ loadMoreStatus NOTIFY changed)
    Q_PROPERTY(bool portrait READ isPortrait NOTIFY changed)
    // The last page was a full one: a list that cannot scroll yet asks for the next by itself.
    Q_PROPERTY(bool lastPageBroughtItems READ lastPageBroughtItems NOTIFY changed)
    Q_PROPERTY(ItemListModel *model READ model CONSTANT)

public:
    SearchServerResult(EmbyServer server, QObject *parent = nullptr);

    const EmbyServer &server() const { return _server; }
    qint64 serverId() const { return _server.id().value_or(-1); }
    QVariant serverIdValue() const { return _server.id() ? QVariant(*_server.id()) : QVariant(); }
    QString name() const;
    QString iconSource() const;
    QString avatarSource() const;
    bool isJellyfin() const { return _server.isJellyfin(); }
    QString status() const { return _status; }
    QString loadMoreStatus() const { return _loadMoreStatus; }
    bool isPortrait() const;
    bool lastPageBroughtItems() const { return _lastPageFull; }
    ItemListModel *model() const { return _model; }
    // Whether the entry found items (a section of the "All" tab).
    bool hasItems() const { return _status == QLatin1String("success") && _model->count() > 0; }

    // Shows the server's entry (null: it has none). Emits `rebuilt` when the entry changed.
    void apply(const SearchResult *entry);

    // The paging of the list asks for the page after the items held.
    Q_INVOKABLE void loadMore() { emit loadMoreRequested(serverId()); }

signals:
    void changed();
    // The entry was replaced (every change of it): the list's paging reads its statuses again.
    void rebuilt();
    void loadMoreRequested(qint64 serverId);

private:
    EmbyServer _server;
    ItemListModel *_model;
    std::optional<SearchResult> _entry;
    QString _status = QStringLiteral("none");
    QString _loadMoreStatus = QStringLiteral("idle");
    bool _lastPageFull = false;
};

class FederatedSearchSections : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SearchScreenHolder")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { ServerIdRole = Qt::UserRole + 1,
                NameRole,
                TabRole,
                ResultRole };

    explicit FederatedSearchSections(QObject *parent = nullptr)
        : QAbstractListModel(parent) {}

    struct Section
    {
        QPointer<SearchServerResult> result;
        int tab = 0;   // the server's tab (its position in the page's server list plus one)
    };
    // Shows `sections` in this order with the fewest row changes.
    void setSections(const QList<Section> &sections);

    int count() const { return int(_rows.size()); }
    // The server ids of the sections, in order.
    QList<qint64> serverIds() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    int _rowOf(qint64 serverId, int from) const;
    QList<Section> _rows;
};
