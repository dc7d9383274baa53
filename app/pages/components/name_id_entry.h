#pragma once
// A named thing of a server as the screens list it: its id (as text) and its name. A director, a
// genre, studio or tag link of an item, or a value the filter sheet offers and the user picked.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

struct NameIdEntry
{
    Q_GADGET
    QML_VALUE_TYPE(nameIdEntry)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)

public:
    QString id;
    QString name;

    bool operator==(const NameIdEntry &other) const = default;

    // The entry a value holds: the record, or a map with "id" and "name" (a JS object from QML);
    // an empty entry for anything else.
    static NameIdEntry from(const QVariant &value)
    {
        if (value.metaType() == QMetaType::fromType<NameIdEntry>())
            return value.value<NameIdEntry>();
        const QVariantMap map = value.toMap();
        return {.id = map.value(QStringLiteral("id")).toString(), .name = map.value(QStringLiteral("name")).toString()};
    }
    // The entries a value holds: a list of records, or a list (a JS array) of values as above.
    static QList<NameIdEntry> listFrom(const QVariant &value)
    {
        if (value.metaType() == QMetaType::fromType<QList<NameIdEntry>>())
            return value.value<QList<NameIdEntry>>();
        QList<NameIdEntry> list;
        for (const QVariant &entry : value.toList())
            list << from(entry);
        return list;
    }
};
