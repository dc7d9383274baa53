#pragma once
// PlayerStage: the player program's window for the tests of its QML, as the context object `stage`.
//
// The player's controls take the real MpvPlayer as a typed property, so a test hands them one: the
// stage makes it from start-up records a test describes, with a session that follows a
// ScriptedEngine instead of libmpv, asks the loopback fake media server, and runs its timers on a
// manual clock (none fires unless a test moves it). The test plays libmpv's part: it reports a track
// list or a property's value, and reads what the session wrote to libmpv and the commands it sent.
// A test ends the players it made at its end (endPlayers(), from cleanup()), so that no session of an
// earlier test asks the server during a later one; they are deleted after the controls made with
// them, so a control never outlives its player.

#include "fakehttpserver.h"
#include "mpvplayer.h"
#include "scriptedengine.h"
#include "sessionclock.h"

#include <QBuffer>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <vector>

class QQmlEngine;

class PlayerStage : public QObject
{
    Q_OBJECT

public:
    explicit PlayerStage(QObject *parent = nullptr);
    ~PlayerStage() override;

    // The player's QML types registered and its English texts loaded, as a user with an English
    // interface has them; once the application object exists (a Qt Quick test's
    // applicationAvailable()).
    static void prepareApplication();
    // Sets the stage as the context object `stage` of `engine`'s root context; the engine finds the
    // player's compiled QML modules.
    static PlayerStage *install(QQmlEngine *engine);

    // A new player playing episode 1 ("ep1", "Episode 1" of the series "series1", "Show", season 1)
    // from start-up records with its playback information (one source, no streams). `setup` may
    // hold:
    //   item         fields that replace the episode's ({"SeriesId": null} makes it a film)
    //   config       fields that replace the player settings (danmaku is on unless they say)
    //   streams      the source's streams (MediaStreams), as the server describes them
    //   episodes     the numbers of the series' episodes the server lists ("ep<n>"), in order
    //   holdEpisodes the server answers the episode list only once releaseEpisodes() is called
    Q_INVOKABLE MpvPlayer *player(const QVariantMap &setup = {});
    // Ends the players made so far: called from a test's cleanup(). Waits until every request the
    // sessions sent has its answer (a held episode list is released); the players then take no more
    // reports and are deleted when the next player is made, once the controls made with them have
    // gone (a test's temporary objects are deleted after its cleanup(); a control whose player went
    // first would read a null player in every binding).
    Q_INVOKABLE void endPlayers();

    // libmpv reports its track list: a list of libmpv's own entries (id, type, title, lang,
    // selected, main-selection, external, ...).
    Q_INVOKABLE void reportTracks(const QVariantList &tracks);
    // libmpv reports the value of a property the session follows, in the form it follows it in.
    Q_INVOKABLE void report(const QString &name, const QVariant &value);
    // What the session wrote to libmpv, "name=value" in order, and the last value of a property
    // (empty when none was written).
    Q_INVOKABLE QStringList writes() const;
    Q_INVOKABLE QString lastWrite(const QString &name) const;
    // The commands of one kind the session sent ("loadfile", "script-binding", ...), each as its
    // words joined by spaces.
    Q_INVOKABLE QStringList commands(const QString &name) const;
    // Forgets the writes and commands so far.
    Q_INVOKABLE void clearCalls();
    // The server answers every picture of an item with the picture in `file` (SVG or PNG).
    Q_INVOKABLE void servePictures(const QString &file);
    // The session has asked for the episode list held by `holdEpisodes`; sending it.
    Q_INVOKABLE bool episodesAsked() const;
    Q_INVOKABLE void releaseEpisodes();
    // The session ends its playing phase with an error the window shows.
    Q_INVOKABLE void failWith(const QString &text);
    // The danmaku manager of the program back to its start of an item: the Off track alone,
    // selected (a test then adds a local comment file, as the user's file dialog does).
    Q_INVOKABLE void resetDanmaku();
    // Whether the session has the pointer hidden over the window; showing it again.
    Q_INVOKABLE bool pointerHidden() const;
    Q_INVOKABLE void showPointer();

private:
    FakeHttpServer _server;
    ManualClock _clock;
    QBuffer _messages;   // the player's messages to the app, kept off the test's output
    std::vector<std::unique_ptr<MpvPlayer>> _players;
    std::vector<std::unique_ptr<MpvPlayer>> _ended;
    QPointer<ScriptedEngine> _engine;
    QJsonObject _source;   // the one source of every item
    QList<QStringList> _commands;
};
