#pragma once
// The rows of the danmaku address dialog: the stored `urls` of the danmaku settings in their order
// of priority, each with an availability found by asking the service.
//
// A row has an identity of its own (addresses are compared by their texts, and two rows may hold
// the same texts): a moved row keeps its result, an edited row is a new row without one. The
// results live as long as the model (the dialog). Checks run side by side; a row found available is
// not asked again, one found unavailable is asked again at the next check (after an add or edit).
// Every change writes the whole settings record with the new list.

#include "common/global/app_config_cubit.h"
#include "models/local/danmu_url.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class DanmuUrlListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Availability { Unknown = 0,
                        Available = 1,
                        Unavailable = 2 };
    Q_ENUM(Availability)
    enum Role { NameRole = Qt::UserRole + 1,
                UrlRole,
                TitleRole,
                AvailabilityRole,
                RowIdRole };

    explicit DanmuUrlListModel(QObject *parent = nullptr);
    explicit DanmuUrlListModel(AppConfigCubit *settings, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "" when `url` may be stored (empty, or http/https/ftp/rtsp "://" and no blank), else the
    // message shown under the field.
    Q_INVOKABLE QString urlError(const QString &url) const;
    // Add / edit: both texts trimmed; written, then checked. False when the address fails its check.
    Q_INVOKABLE bool add(const QString &name, const QString &url);
    Q_INVOKABLE bool edit(int row, const QString &name, const QString &url);
    Q_INVOKABLE void remove(int row);
    // The drop of a dragged row: removed at `from`, inserted at `to`.
    Q_INVOKABLE void move(int from, int to);
    // Asks the service of every row not found available.
    Q_INVOKABLE void checkAll();

    Q_INVOKABLE int availabilityAt(int row) const;
    Q_INVOKABLE QString nameAt(int row) const;
    Q_INVOKABLE QString urlAt(int row) const;
    // The name, or the address when the name is empty.
    Q_INVOKABLE QString titleAt(int row) const;
    QList<DanmuUrl> urls() const;

signals:
    void countChanged();
    // A check has ended (tests).
    void checked(int rowId, bool available);

private:
    struct Row
    {
        int id = 0;
        DanmuUrl url;
    };

    void _onSettingsChanged();
    void _write();
    QCoro::Task<void> _check(int rowId, QString url);
    int _rowOf(int rowId) const;

    QPointer<AppConfigCubit> _settings;
    QList<Row> _rows;
    QHash<int, Availability> _availability;
    QHash<int, bool> _checking;
    int _nextId = 1;
};
