#pragma once
// The answer of the media server's danmaku plug-in for one episode, as the danmaku benches serve it
// (bench_danmaku, and bench_firstframe with danmaku on).
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The plug-in's answer: one source with `count` comments spread over a 24-minute episode in the
// order they were posted (not by time), two thirds of them Chinese, some with characters the
// comment file escapes, mostly scrolling, a few fixed at the top or the bottom; some 88 bytes a
// comment in the file, as the episodes measured (the same comments every run). And the control: the
// same answer with only the comments from 10 s before `nearFromMs` to 60 s after it (the part of
// the episode a round plays), so that the screen shows the same; the difference in memory is what
// the rest of the comments cost.
struct DanmakuAnswers
{
    QByteArray full;
    QByteArray near;
    int nearCount = 0;
};

inline DanmakuAnswers makeDanmakuAnswers(int count, int nearFromMs)
{
    quint32 seed = 50000;
    const auto next = [&seed](quint32 below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    static const QString han = QStringLiteral("的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同"
                                              "工也能下过子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小"
                                              "物现实加量都两体制机当使点从业本去把性好应开它合还因由其些然前外天草哈泪目神回");
    static const QStringList words = {"233", "lol", "nice", "wait what", "OP", "ED", "here we go", "again",
                                      "best girl", "this scene", "first", "rewatching", "the music", "<3", "R&D",
                                      "\"quote\"", "so good", "AAAA", "gg", "o/"};
    QJsonArray events;
    QJsonArray nearEvents;
    for (int i = 0; i < count; ++i) {
        const double seconds = next(1440 * 100) / 100.0;
        const int roll = int(next(100));
        const int mode = roll < 90 ? 1 : roll < 95 ? 5
                                                   : 4;
        const int colour = next(10) < 8 ? 16777215 : int(next(16777216));
        QString text;
        if (next(3) != 0) {
            const int length = 10 + int(next(23));
            for (int k = 0; k < length; ++k)
                text += han.at(int(next(quint32(han.size()))));
        } else {
            const int parts = 1 + int(next(4));
            for (int k = 0; k < parts; ++k)
                text += (k ? QStringLiteral(" ") : QString()) + words.at(int(next(quint32(words.size()))));
        }
        const QJsonObject event{
            {"p", QStringLiteral("%1,%2,%3,[Bench]%4").arg(QString::number(seconds, 'f', 2)).arg(mode).arg(colour).arg(next(1u << 24), 0, 16)},
            {"m", text}};
        events.append(event);
        if (seconds >= nearFromMs / 1000.0 - 10 && seconds < nearFromMs / 1000.0 + 60)
            nearEvents.append(event);
    }
    const auto answer = [](const QJsonArray &list) {
        const QJsonObject source{{"source", "bench"}, {"danmuEvents", list}};
        return QJsonDocument(QJsonObject{{"data", QJsonArray{source}}}).toJson(QJsonDocument::Compact);
    };
    return {answer(events), answer(nearEvents), int(nearEvents.size())};
}
