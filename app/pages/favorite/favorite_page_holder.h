#pragma once
// What the favourites page of one server shows, on the page base: one tile model per section
// (movies, series, seasons, episodes, videos, collections, people, TV channels), whether a
// section's tiles are portrait, the loading flag and the empty display; and what the page does
// beside the base: a refresh request (a tap on the shown branch) scrolls it to the top and runs
// the full load with the loading flag.
//
// The page has no route argument: the view opens the shell's current server (the router makes a
// fresh page whenever that changes) once the page is first shown.

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "pages/components/page_holder.h"
#include "pages/favorite/favorite_cubit.h"

class ItemListModel;

// One section of the page: its key ("movies", ...), the server's type text of its items and the
// key of its localised title.
struct FavoriteSection
{
    Q_GADGET
    QML_VALUE_TYPE(favoriteSection)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString itemType MEMBER itemType)
    Q_PROPERTY(QString titleKey MEMBER titleKey)

public:
    QString key;
    QString itemType;
    QString titleKey;

    bool operator==(const FavoriteSection &other) const = default;
};

class FavoritePageHolder : public PageHolder
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("common/state/item_list_model.h")
    // True while a full load runs.
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    // Every list empty and nothing loading (after the cache pass): the empty display fills the page.
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY stateChanged)
    // Per section in page order: whether its tiles are portrait.
    Q_PROPERTY(QList<bool> portrait READ portrait NOTIFY stateChanged)
    // The sections in page order.
    Q_PROPERTY(QList<FavoriteSection> sections READ sections CONSTANT)

public:
    explicit FavoritePageHolder(QObject *parent = nullptr);

    FavoriteCubit *cubit() const { return _cubit; }

    // The view's start with the shell's current server: the cache pass, then the full load. False
    // when the id names no saved server.
    Q_INVOKABLE bool openServer(qint64 serverId);

    // The tiles of section `index` (page order).
    Q_INVOKABLE ItemListModel *sectionModel(int index) const;
    // A click on a section's header: the full filtered list of its type under `title`.
    Q_INVOKABLE bool openSection(int index, const QString &title);

    bool isLoading() const;
    bool showEmpty() const;
    QList<bool> portrait() const;
    QList<FavoriteSection> sections() const;

    // A refresh for `path` (none: every page). Returns whether the page reloads.
    bool onRefresh(const std::optional<QString> &path) override;

signals:
    void stateChanged();
    // The view animates its list to the top over `durationMs`.
    void scrollToTopRequested(int durationMs);

protected:
    // No argument: the page shows a server, not an item of it.
    bool acceptsArgument(const QVariant &argument) const override;
    CubitBase *createCubit(const EmbyServer &server, const QVariant &argument) override;
    void opened() override;
    QCoro::Task<void> loadFromCache() override;
    QCoro::Task<void> loadFromNetwork() override;
    QCoro::Task<void> refresh() override;
    // The sections show from the cache pass on, through every load; failures are a toast.
    LoadStatus::Status cubitStatus() const override;
    void updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData) override;
    std::optional<Item> showState() override;

private:
    FavoriteCubit *_cubit = nullptr;
    QList<ItemListModel *> _models;
};
