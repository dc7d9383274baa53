/*
 * Converts colours to signed numbers and back by reinterpreting their 32 ARGB bits.
 */
#include "argb_color.h"

namespace ArgbColor {

qint64 toStored(const QColor &color)
{
    return qint64(qint32(color.rgba()));
}

QColor fromStored(qint64 stored)
{
    return QColor::fromRgba(QRgb(quint32(quint64(stored) & 0xffffffffu)));
}

}   // namespace ArgbColor
