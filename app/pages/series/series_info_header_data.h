#pragma once
// What the series page's header block (SeriesInfoHeader.qml beside it) shows of the series: the
// title, the facts line (rating, years, season count, genres, official rating), the overview and
// the pictures, read from the series item of the page's loaded state, and the block's height.

#include "models/remote/item_list.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class SeriesInfoHeaderData : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The id of the server the series is on (the page's current server).
    Q_PROPERTY(QVariant serverId READ serverId WRITE setServerId NOTIFY changed)
    // The series (an Item or its JSON object form), null while the page is not loaded.
    Q_PROPERTY(QVariant item READ item WRITE setItem NOTIFY changed)
    Q_PROPERTY(bool hasItem READ hasItem NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // The rating with one decimal, "" without one.
    Q_PROPERTY(QString rating READ rating NOTIFY changed)
    // "2019-2021", "2019-Present", "" without a premiere date (the years of the server's calendar days).
    Q_PROPERTY(QString years READ years NOTIFY changed)
    // "3 Season", "" without a child count.
    Q_PROPERTY(QString seasonCount READ seasonCount NOTIFY changed)
    Q_PROPERTY(QStringList genres READ genres NOTIFY changed)
    Q_PROPERTY(QString officialRating READ officialRating NOTIFY changed)
    Q_PROPERTY(QString overview READ overview NOTIFY changed)
    // Picture sources through the image cache, "" when there is none: the backdrop (else thumb,
    // else primary) and the logo.
    Q_PROPERTY(QString backdropSource READ backdropSource NOTIFY changed)
    Q_PROPERTY(QString logoSource READ logoSource NOTIFY changed)

public:
    explicit SeriesInfoHeaderData(QObject *parent = nullptr);

    QVariant serverId() const { return _serverId; }
    void setServerId(const QVariant &id);
    QVariant item() const { return _item ? QVariant::fromValue(*_item) : QVariant(); }
    void setItem(const QVariant &item);

    bool hasItem() const { return _item.has_value(); }
    QString title() const;
    QString rating() const;
    QString years() const;
    QString seasonCount() const;
    QStringList genres() const;
    QString officialRating() const;
    QString overview() const;
    QString backdropSource() const;
    QString logoSource() const;

    // Height of the block for the available width in a window `windowHeight` high.
    Q_INVOKABLE double height(double availableWidth, double windowHeight) const;

signals:
    void changed();

private:
    QVariant _serverId;
    std::optional<Item> _item;
};
