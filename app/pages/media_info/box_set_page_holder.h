#pragma once
// The holder of the collection page (BoxSetScreen.qml beside it): the page's `BoxSetCubit` made
// from the route's collection item, its loaders and its sections (the members as a grid model, and
// their tile shape). Opening, loading from the cache and then the network, the retry, the quiet
// reload whenever the page becomes the router's current page again, the item changes and the
// favourite toggle are the base's (PageHolder).

#include "pages/components/page_holder.h"
#include "common/state/item_list_model.h"
#include "pages/media_info/box_set_cubit.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class BoxSetPageHolder : public PageHolder
{
    Q_OBJECT
    QML_ELEMENT
    // The collection as the shared blocks take it (an Item), null while none is shown.
    Q_PROPERTY(QVariant collection READ itemValue NOTIFY itemChanged)
    Q_PROPERTY(QString name READ name NOTIFY itemChanged)
    // The cover's shape (width / height): the picture's own, 2:3 without one.
    Q_PROPERTY(double coverAspectRatio READ coverAspectRatio NOTIFY itemChanged)
    // The members, at most 100.
    Q_PROPERTY(ItemListModel *members READ members CONSTANT)
    // Whether most members have upright pictures (the grid's tile shape).
    Q_PROPERTY(bool verticalMembers READ verticalMembers NOTIFY membersShapeChanged)

public:
    explicit BoxSetPageHolder(QObject *parent = nullptr);

    // The cover's width in a window `windowWidth` wide at the cover scale `coverScale`.
    Q_INVOKABLE double coverWidth(double windowWidth, double coverScale) const;

    QString name() const;
    double coverAspectRatio() const;
    ItemListModel *members() const { return _members; }
    bool verticalMembers() const { return _verticalMembers; }

    BoxSetCubit *cubit() const { return _cubit; }

signals:
    void membersShapeChanged();

protected:
    CubitBase *createCubit(const EmbyServer &server, const QVariant &argument) override;
    QCoro::Task<void> loadFromCache() override;
    QCoro::Task<void> loadFromNetwork() override;
    QCoro::Task<void> refresh() override;
    LoadStatus::Status cubitStatus() const override;
    void updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData) override;
    std::optional<Item> showState() override;

private:
    BoxSetCubit *_cubit = nullptr;
    QString _id;
    ItemListModel *_members;
    bool _verticalMembers = true;
};
