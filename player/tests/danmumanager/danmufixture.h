#pragma once
// Shared pieces of the danmaku manager tests: one loopback server that plays the media server (its
// danmaku plug-in and the stream) and the DandanPlay service under two base addresses, with every
// service request's signature checked; a recorder of the manager's signals in emission order.
#include "danmucredentials.h"
#include "danmumanager.h"
#include "fakehttpserver.h"
#include "repository.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QObject>
#include <QStringList>

namespace danmutest {

inline const QString AppId = QStringLiteral("zx4k9q2m7a");
inline const QString AppSecret = QStringLiteral("S3cr3tS3cr3tS3cr3tS3cr3tS3cr3t42");

// Answers a service request with answer when its signature is right, else 403 as the service does.
inline FakeHandler signedService(FakeHandler answer)
{
    return [answer](const FakeRequest &r) {
        const QString timestamp = QString::fromUtf8(r.header("X-Timestamp"));
        const QString expected = danmuSignature(AppId, timestamp, r.path, AppSecret);
        if (timestamp.isEmpty() || r.header("X-AppId") != AppId.toUtf8()
            || r.header("X-Signature") != expected.toUtf8())
            return FakeResponse::json(R"({"success":false,"errorCode":403,"errorMessage":"Invalid signature"})", 403);
        return answer(r);
    };
}

inline FakeHandler signedService(const FakeResponse &fixed)
{
    return signedService([fixed](const FakeRequest &) { return fixed; });
}

// A comment list of n comments as the service and the plug-in send them.
inline QJsonArray comments(int n, const QString &prefix = QStringLiteral("c"))
{
    QJsonArray list;
    for (int i = 0; i < n; ++i)
        list.append(QJsonObject{{"p", QStringLiteral("%1.5,1,16777215,7").arg(i)}, {"m", prefix + QString::number(i)}});
    return list;
}

inline FakeResponse commentAnswer(int n)
{
    return FakeResponse::json(QJsonObject{{"count", n}, {"comments", comments(n)}});
}

inline FakeResponse matchAnswer(bool isMatched, int animeId, qint64 episodeId, const QString &animeTitle,
                                const QString &episodeTitle)
{
    const QJsonObject match{{"animeId", animeId}, {"episodeId", episodeId}, {"animeTitle", animeTitle}, {"episodeTitle", episodeTitle}};
    return FakeResponse::json(QJsonObject{{"success", true}, {"isMatched", isMatched}, {"matches", QJsonArray{match}}});
}

inline FakeResponse noMatchAnswer()
{
    return FakeResponse::json(QJsonObject{{"success", true}, {"isMatched", false}, {"matches", QJsonArray{}}});
}

// The plug-in's answer: one entry per (source name, comment count).
inline FakeResponse embyAnswer(const QList<QPair<QString, int>> &sources)
{
    QJsonArray data;
    for (const auto &[name, n] : sources)
        data.append(QJsonObject{{"source", name}, {"danmuEvents", comments(n, name)}});
    return FakeResponse::json(QJsonObject{{"data", data}});
}

inline Item episode(const QString &id, const QString &name, const QString &series, std::optional<int> season,
                    std::optional<int> index, const QString &seasonId = QString())
{
    Item item;
    item.Id = id;
    item.Name = name;
    if (!series.isEmpty())
        item.SeriesName = series;
    item.ParentIndexNumber = season;
    item.IndexNumber = index;
    if (!seasonId.isEmpty())
        item.SeasonId = seasonId;
    return item;
}

inline MediaSource source(qint64 size = 4096, qint64 seconds = 1440)
{
    MediaSource s;
    s.Id = QStringLiteral("ms1");
    s.Size = size;
    s.RunTimeTicks = seconds * 10000000;
    return s;
}

// Records the names of the signals of one object in emission order.
class SignalRecorder : public QObject
{
    Q_OBJECT
public:
    explicit SignalRecorder(QObject *target)
    {
        const QMetaObject *mo = target->metaObject();
        const QMetaMethod hit = staticMetaObject.method(staticMetaObject.indexOfSlot("hit()"));
        for (int i = QObject::staticMetaObject.methodCount(); i < mo->methodCount(); ++i) {
            if (mo->method(i).methodType() == QMetaMethod::Signal)
                connect(target, mo->method(i), this, hit);
        }
    }
    QStringList names;

public slots:
    void hit()
    {
        const QMetaMethod signal = sender()->metaObject()->method(senderSignalIndex());
        names.append(QString::fromLatin1(signal.name()));
    }
};

}   // namespace danmutest
