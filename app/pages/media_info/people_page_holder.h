#pragma once
// The holder of the person page (PeopleScreen.qml beside it): the page's `PeopleCubit` made
// from the route's person id, its loaders and its sections (the born line and the three lists of
// the person's works as row models); it opens the whole list of a section. The cache and the
// network are asked at once, and the page stays idle until the cache answered, so a page the cache
// fills never flashes the loading indicator; coming back to the page asks the network again.
// Opening, the retry, the item changes and the favourite toggle are the base's (PageHolder).

#include "pages/components/page_holder.h"
#include "common/state/item_list_model.h"
#include "pages/media_info/people_cubit.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class PeoplePageHolder : public PageHolder
{
    Q_OBJECT
    QML_ELEMENT
    // The person as the shared blocks take it (an Item), null while none is shown.
    Q_PROPERTY(QVariant person READ itemValue NOTIFY itemChanged)
    Q_PROPERTY(QString name READ name NOTIFY itemChanged)
    // "Born: ..." or empty when the person has no birth date.
    Q_PROPERTY(QString bornLine READ bornLine NOTIFY itemChanged)
    // The cover's shape (width / height): the picture's own, 2:3 without one.
    Q_PROPERTY(double coverAspectRatio READ coverAspectRatio NOTIFY itemChanged)
    Q_PROPERTY(ItemListModel *movies READ movies CONSTANT)
    Q_PROPERTY(ItemListModel *series READ series CONSTANT)
    Q_PROPERTY(ItemListModel *episodes READ episodes CONSTANT)

public:
    // The sections of the person's works, in page order.
    enum Section { MoviesSection,
                   SeriesSection,
                   EpisodesSection };
    Q_ENUM(Section)

    explicit PeoplePageHolder(QObject *parent = nullptr);

    // Opens the filtered list of all the person's works of a section (a Section value).
    Q_INVOKABLE bool openSection(int section);
    // The cover's width in a window `windowWidth` wide at the cover scale `coverScale`.
    Q_INVOKABLE double coverWidth(double windowWidth, double coverScale) const;

    QString name() const;
    QString bornLine() const;
    double coverAspectRatio() const;
    ItemListModel *movies() const { return _movies; }
    ItemListModel *series() const { return _series; }
    ItemListModel *episodes() const { return _episodes; }

    PeopleCubit *cubit() const { return _cubit; }

protected:
    bool acceptsArgument(const QVariant &argument) const override;
    CubitBase *createCubit(const EmbyServer &server, const QVariant &argument) override;
    QCoro::Task<void> loadFromCache() override;
    QCoro::Task<void> loadFromNetwork() override;
    LoadStatus::Status cubitStatus() const override;
    void updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData) override;
    std::optional<Item> showState() override;

private:
    PeopleCubit *_cubit = nullptr;
    QString _personId;
    ItemListModel *_movies;
    ItemListModel *_series;
    ItemListModel *_episodes;
};
