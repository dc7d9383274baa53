#include "tracklist.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

#include <cmath>

namespace {

// Reads the values of one entry by the rules' form; a strict reading marks the entry as failed
// instead of converting a value of the wrong form.
class EntryReader
{
public:
    EntryReader(const QJsonObject &object, bool strict)
        : _object(object), _strict(strict) {}

    bool failed() const { return _failed; }

    std::optional<QString> text(const QString &key)
    {
        const QJsonValue v = _object.value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (v.isString())
            return v.toString();
        if (_strict) {
            _failed = true;
            return std::nullopt;
        }
        return v.toVariant().toString();
    }

    bool flag(const QString &key)
    {
        const QJsonValue v = _object.value(key);
        if (_strict && !v.isUndefined() && !v.isNull() && !v.isBool())
            _failed = true;
        return v.toBool(false);
    }

    // None when the value is missing or null, or (not strict) not a whole number of int's range.
    std::optional<qint64> whole(const QString &key)
    {
        const QJsonValue v = _object.value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isDouble()) {
            _failed = _failed || _strict;
            return std::nullopt;
        }
        if (!_strict) {
            // QJsonValue::toInt gives its default for a value it cannot convert: two defaults
            // tell such a value from a real 0.
            const int value = v.toInt(0);
            if (value == 0 && v.toInt(1) != 0)
                return std::nullopt;
            return value;
        }
        const QVariant exact = v.toVariant();
        if (exact.typeId() == QMetaType::LongLong)
            return exact.toLongLong();
        // 2^63 is exactly representable; anything at or above it does not fit.
        const double d = std::trunc(v.toDouble());
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) {
            _failed = true;
            return std::nullopt;
        }
        return qint64(d);
    }

private:
    const QJsonObject &_object;
    bool _strict;
    bool _failed = false;
};

}   // namespace

std::optional<QList<MpvTrack>> parseTrackList(const QString &text, const TrackListRules &rules)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray())
        return std::nullopt;
    QList<MpvTrack> tracks;
    for (const QJsonValue &value : document.array()) {
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        EntryReader read(object, rules.strict);
        MpvTrack track;
        const std::optional<qint64> id = read.whole(QStringLiteral("id"));
        track.type = read.text(QStringLiteral("type"));
        track.title = read.text(QStringLiteral("title"));
        track.lang = read.text(QStringLiteral("lang"));
        track.selected = read.flag(QStringLiteral("selected"));
        track.mainSelection = read.whole(QStringLiteral("main-selection"));
        track.external = read.flag(QStringLiteral("external"));
        track.externalFilename = read.text(QStringLiteral("external-filename"));
        if (read.failed() || (!id && rules.dropWithoutId))
            continue;
        track.id = id.value_or(0);
        if (rules.mainSelectionIsSecondary && track.mainSelection == 1) {
            track.secondarySelected = track.selected;
            track.selected = false;
        }
        tracks.append(track);
    }
    return tracks;
}

QString externalTrackTitle(const QString &displayTitle, const QString &title, const QString &displayLanguage,
                           const QString &language)
{
    for (const QString *text : {&displayTitle, &title, &displayLanguage, &language}) {
        if (!text->trimmed().isEmpty())
            return *text;
    }
    return QStringLiteral("und");
}
