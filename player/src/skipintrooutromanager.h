#pragma once
// SkipIntroOutroManager: decides when the player offers to skip an episode's opening titles
// (intro) or closing credits (outro) and drives the QML's skip button.
//
// Ranges come from three sources, each overriding the one before: the item's chapter markers, the
// media segments of the server, and times the user saved for the series (per season when the
// series' provider ids are unknown) in "skip_intro_outro_config.ini" (at most 100 entries, newest
// last). On every position change a small state tells the QML to show a skip button or a 5-second
// countdown. The manager never acts on the session itself: the playback session pushes what the
// ranges are computed from (its context), and skipping asks it, through seekRequested and
// skipNextRequested, to seek to the intro's end or to move to the next episode.

#include "item.h"
#include "playerconfig.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class SkipIntroOutroStateEnum
{
    Q_GADGET
public:
    enum Value { Idle = 0,
                 SkipIntroButton = 1,
                 SkipIntroCountdownButton = 2,
                 SkipOutroButton = 3,
                 SkipOutroCountdownButton = 4 };
    Q_ENUM(Value)
};

class SkipIntroOutroManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(zelvo::player::SkipIntroOutro skipIntroOutro READ getSkipIntroOutro NOTIFY skipIntroOutroChanged)
    Q_PROPERTY(bool hasSkipIntroOutro READ hasSkipIntroOutro NOTIFY skipIntroOutroChanged)
    Q_PROPERTY(SkipIntroOutroStateEnum::Value skipIntroOutroState READ getSkipIntroOutroState NOTIFY skipIntroOutroStateChanged)

public:
    using Mode = SkipIntroOutroModeEnum::Value;
    using State = SkipIntroOutroStateEnum::Value;

    struct IntroRange
    {
        int start = 0;   // seconds
        int end = 0;
        Mode mode = SkipIntroOutroModeEnum::Off;
        bool operator==(const IntroRange &) const = default;
    };
    struct OutroRange
    {
        int duration = 0;   // seconds, counted back from the end of the file
        Mode mode = SkipIntroOutroModeEnum::Off;
        bool operator==(const OutroRange &) const = default;
    };

    // What the ranges are computed from; the playback session pushes it.
    struct Sources
    {
        PlayerConfig config;
        Item item;
        std::optional<QList<MediaSegment>> segments;
        std::optional<QString> imdb;
        std::optional<QString> tmdb;
        std::optional<QString> tvdb;
    };

    static constexpr int kMaxEntries = 100;
    static constexpr int kCountdownSeconds = 5;

    // The process-wide manager, created by the first call with that parent.
    static SkipIntroOutroManager *instance(QObject *parent = nullptr);

    // Opens the settings file in CONFIG_DIR, or the application configuration folder.
    explicit SkipIntroOutroManager(QObject *parent = nullptr);
    ~SkipIntroOutroManager() override;

    static QString settingsFilePath();

    SkipIntroOutro getSkipIntroOutro() const { return skipIntroOutro.value_or(SkipIntroOutro{}); }
    bool hasSkipIntroOutro() const { return skipIntroOutro.has_value(); }
    State getSkipIntroOutroState() const { return skipIntroOutroState; }
    std::optional<IntroRange> getIntroRange() const { return introRange; }
    std::optional<OutroRange> getOutroRange() const { return outroRange; }

    // Position and duration in whole seconds; hasNext tells whether a next episode exists.
    void updatePosition(int position, int duration, const std::function<bool()> &hasNext);
    // The context of the playback session `owner`, which the ranges are computed from at once and
    // at every reload. A session clears its own context when it ends; another's stays.
    void setSessionContext(QObject *owner, const Sources &context);
    void clearSessionContext(QObject *owner);
    // The session whose context is in force; null without one.
    QObject *sessionOwner() const { return contextOwner.data(); }
    // Recomputes ranges and the saved entry from the session's context (nothing without one).
    void reload();
    // Recomputes ranges and the saved entry from the given sources.
    void resolve(const Sources &sources);
    // Forgets everything about the current item.
    void reset();

    // Every saved entry, oldest first.
    QList<SkipIntroOutro> readEntries();
    // Stores `entry`, replacing the entries of the same series (or season), keeping at most 100.
    void storeEntry(const SkipIntroOutro &entry);

    Q_INVOKABLE void skipIntro();
    Q_INVOKABLE void skipOutro();
    Q_INVOKABLE void cancelSkip();
    Q_INVOKABLE void saveSkipIntroOutro(bool skipIntro, int introStart, int introEnd, bool skipOutro, int outroDuration,
                                        int skipMode);

signals:
    void skipIntroOutroChanged();
    // Requests to the session that pushed the context.
    void seekRequested(int seconds);
    void skipNextRequested();
    void skipIntroOutroStateChanged();

private:
    void setState(State state);
    void applyIntroCandidate(State candidate);
    void applyOutroCandidate(State candidate);
    void writeEntries(const QList<SkipIntroOutro> &entries);

    QPointer<QObject> contextOwner;
    std::optional<Sources> context;
    std::optional<IntroRange> introRange;
    std::optional<OutroRange> outroRange;
    bool introShown = false;
    bool outroShown = false;
    std::unique_ptr<QSettings> settings;
    std::optional<SkipIntroOutro> skipIntroOutro;
    State skipIntroOutroState = SkipIntroOutroStateEnum::Idle;
};
