/*
 * Fills 16 bytes from the system generator, then overwrites the version and variant bits, so both
 * masks must follow the fill.
 */
#include "pages/server/uuid_v8.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QUuid>

QString createUuidV8()
{
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 4);
    bytes[6] = char((quint8(bytes[6]) & 0x0F) | 0x80);   // version 8
    bytes[8] = char((quint8(bytes[8]) & 0x3F) | 0x80);   // variant 10
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}
