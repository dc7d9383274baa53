#pragma once
// The optional numbers the kit's tests put in their data tables.
#include <QMetaType>
#include <optional>

Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<double>)
