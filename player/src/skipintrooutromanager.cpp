/*
 * Works out where the intro and outro of the playing item lie and turns the playback position into
 * the state of a skip button. setSessionContext() keeps the item's sources and has resolve() build
 * the two ranges from chapter markers, server segments and the entry saved for the series, each
 * able to replace the one before. updatePosition() compares the position with these ranges, and
 * the skip methods only emit requests. Ranges are held in whole seconds, while chapters and
 * segments come in ticks. Saved entries live in an INI file that is rewritten whole on each save.
 */
#include "skipintrooutromanager.h"

#include <QDebug>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>

namespace {

const QString kArrayName = QStringLiteral("SkipIntroOutro");

// Becomes null when the manager is destroyed, for example with its parent, so that instance()
// makes a new one instead of returning a dangling pointer.
QPointer<SkipIntroOutroManager> g_skipManager;

// Fractions are cut off: 1.9 s worth of ticks gives 1.
int seconds(qint64 ticks)
{
    return int(ticks / kTicksPerSecond);
}

// The last chapter with the marker, searching from the end of the list.
const Chapter *lastWithMarker(const QList<Chapter> &chapters, int marker)
{
    // The result points into the caller's list and is valid only as long as that list is.
    for (auto it = chapters.crbegin(); it != chapters.crend(); ++it) {
        if (it->MarkerType == marker)
            return &*it;
    }
    return nullptr;
}

// Two missing ids are not a match; otherwise all entries without, say, an imdb id would count as
// the same series.
bool sameId(const QString &stored, const QString &other)
{
    return !stored.isEmpty() && stored == other;
}

}   // namespace

SkipIntroOutroManager *SkipIntroOutroManager::instance(QObject *parent)
{
    // The parent matters only to the call that creates the manager.
    if (!g_skipManager)
        g_skipManager = new SkipIntroOutroManager(parent);
    return g_skipManager;
}

QString SkipIntroOutroManager::settingsFilePath()
{
    // A non-empty CONFIG_DIR takes the place of the standard configuration folder.
    QString dir = qEnvironmentVariable("CONFIG_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(dir);
    return QDir(dir).filePath(QStringLiteral("skip_intro_outro_config.ini"));
}

SkipIntroOutroManager::SkipIntroOutroManager(QObject *parent)
    : QObject(parent), settings(std::make_unique<QSettings>(settingsFilePath(), QSettings::IniFormat))
{
}

SkipIntroOutroManager::~SkipIntroOutroManager() = default;

QList<SkipIntroOutro> SkipIntroOutroManager::readEntries()
{
    QList<SkipIntroOutro> out;
    const int size = settings->beginReadArray(kArrayName);
    if (size < 0) {
        qWarning() << "Invalid array size in settings";
        // The array has to be closed on this way out too, or later keys would be looked up inside
        // it.
        settings->endArray();
        return out;
    }
    for (int i = 0; i < size; ++i) {
        settings->setArrayIndex(i);
        SkipIntroOutro e;
        e.imdb = settings->value(QStringLiteral("imdb")).toString();
        e.tmdb = settings->value(QStringLiteral("tmdb")).toString();
        e.tvdb = settings->value(QStringLiteral("tvdb")).toString();
        e.seasonIndex = settings->value(QStringLiteral("seasonIndex")).toInt();
        e.seriesId = settings->value(QStringLiteral("seriesId")).toString();
        e.seasonId = settings->value(QStringLiteral("seasonId")).toString();
        e.introStart = settings->value(QStringLiteral("introStart")).toInt();
        e.introEnd = settings->value(QStringLiteral("introEnd")).toInt();
        e.outroDuration = settings->value(QStringLiteral("outroDuration")).toInt();
        e.skipIntro = settings->value(QStringLiteral("skipIntro")).toBool();
        e.skipOutro = settings->value(QStringLiteral("skipOutro")).toBool();
        e.skipMode = Mode(settings->value(QStringLiteral("skipMode")).toInt());
        out << e;
    }
    settings->endArray();
    return out;
}

void SkipIntroOutroManager::writeEntries(const QList<SkipIntroOutro> &entries)
{
    // Without this, a list shorter than the stored one would leave the old surplus entries in the
    // file.
    settings->remove(kArrayName);
    settings->beginWriteArray(kArrayName, int(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        const SkipIntroOutro &e = entries.at(i);
        settings->setArrayIndex(i);
        settings->setValue(QStringLiteral("imdb"), e.imdb);
        settings->setValue(QStringLiteral("tmdb"), e.tmdb);
        settings->setValue(QStringLiteral("tvdb"), e.tvdb);
        settings->setValue(QStringLiteral("seasonIndex"), e.seasonIndex);
        settings->setValue(QStringLiteral("seriesId"), e.seriesId);
        settings->setValue(QStringLiteral("seasonId"), e.seasonId);
        settings->setValue(QStringLiteral("introStart"), e.introStart);
        settings->setValue(QStringLiteral("introEnd"), e.introEnd);
        settings->setValue(QStringLiteral("outroDuration"), e.outroDuration);
        settings->setValue(QStringLiteral("skipIntro"), e.skipIntro);
        settings->setValue(QStringLiteral("skipOutro"), e.skipOutro);
        settings->setValue(QStringLiteral("skipMode"), int(e.skipMode));
    }
    settings->endArray();
    settings->sync();
}

// Replaces what is stored for the same season. The new entry goes to the end, so the list runs
// from oldest to newest, which both the trimming here and the search in resolve() rely on.
void SkipIntroOutroManager::storeEntry(const SkipIntroOutro &entry)
{
    QList<SkipIntroOutro> kept;
    for (const SkipIntroOutro &e : readEntries()) {
        // One shared id is enough, so a single new entry can replace several old ones.
        const bool same = (e.seriesId == entry.seriesId && e.seasonId == entry.seasonId) || sameId(e.imdb, entry.imdb)
            || sameId(e.tmdb, entry.tmdb) || sameId(e.tvdb, entry.tvdb);
        if (!same)
            kept << e;
    }
    // Drops the oldest entries to leave room for the new one. With a limit of 3 and a, b, c kept,
    // mid(1) leaves b and c, and the new entry makes 3 again.
    if (kept.size() >= kMaxEntries)
        kept = kept.mid(kept.size() - (kMaxEntries - 1));
    kept << entry;
    writeEntries(kept);
}

void SkipIntroOutroManager::setSessionContext(QObject *owner, const Sources &sources)
{
    contextOwner = owner;
    context = sources;
    resolve(sources);
}

void SkipIntroOutroManager::clearSessionContext(QObject *owner)
{
    // A late call from an earlier owner must not wipe the context that a newer one has set.
    if (contextOwner != owner)
        return;
    // The ranges and the button state stay as they are; reset() is what clears those.
    contextOwner.clear();
    context.reset();
}

void SkipIntroOutroManager::reload()
{
    if (!context || !contextOwner)
        return;
    resolve(*context);
}

// Builds both ranges anew. The button state is left alone until the next updatePosition().
void SkipIntroOutroManager::resolve(const Sources &sources)
{
    introRange.reset();
    outroRange.reset();
    introShown = false;
    outroShown = false;
    skipIntroOutro.reset();
    // Listeners first see the entry gone, and get a second signal below if a stored one matches.
    emit skipIntroOutroChanged();

    const Item &item = sources.item;
    const Mode mode = sources.config.introSkipMode;
    const qint64 runTime = item.RunTimeTicks.value_or(0);

    if (item.Chapters) {
        const Chapter *introStart = lastWithMarker(*item.Chapters, Chapter::MarkerIntroStart);
        const Chapter *introEnd = lastWithMarker(*item.Chapters, Chapter::MarkerIntroEnd);
        const Chapter *credits = lastWithMarker(*item.Chapters, Chapter::MarkerCreditsStart);
        // An intro needs both markers; one alone gives no range.
        if (introStart && introEnd)
            introRange = IntroRange{seconds(introStart->StartPositionTicks), seconds(introEnd->StartPositionTicks), mode};
        if (credits) {
            // The outro is kept as its length up to the end of the item: credits at 1350 s of 1440
            // s give 90. An unknown run time counts as 0, so the length is not positive and no
            // outro is set.
            const int length = seconds(runTime - credits->StartPositionTicks);
            if (length > 0)
                outroRange = OutroRange{length, mode};
        }
    }

    if (sources.segments) {
        for (const MediaSegment &s : *sources.segments) {
            if (s.Type == QLatin1String("Intro")) {
                introRange = IntroRange{seconds(s.StartTicks), seconds(s.EndTicks), mode};
                // The first segment of a type counts, whereas among chapters the last marker does.
                break;
            }
        }
        for (const MediaSegment &s : *sources.segments) {
            if (s.Type == QLatin1String("Outro")) {
                const int length = seconds(runTime - s.StartTicks);
                if (length > 0)
                    outroRange = OutroRange{length, mode};
                // Stops even when the length was unusable; a range found from the chapters then
                // stays.
                break;
            }
        }
    }

    if (!item.SeriesId)
        return;
    const QString seriesId = *item.SeriesId;
    const QString seasonId = item.SeasonId.value_or(QString());
    const QList<SkipIntroOutro> entries = readEntries();
    // Searched from the newest entry back, so the latest save wins when several match.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        const bool match = (it->seriesId == seriesId && it->seasonId == seasonId)
            || (sources.imdb && sameId(*sources.imdb, it->imdb))
            || (sources.tmdb && sameId(*sources.tmdb, it->tmdb))
            || (sources.tvdb && sameId(*sources.tvdb, it->tvdb));
        if (!match)
            continue;
        skipIntroOutro = *it;
        emit skipIntroOutroChanged();
        // An entry replaces only the parts it switches on. With skipIntro off, or a start not
        // before the end, the range from the server stays, with the configured mode.
        if (it->skipIntro && it->introStart < it->introEnd)
            introRange = IntroRange{it->introStart, it->introEnd, it->skipMode};
        if (it->skipOutro)
            outroRange = OutroRange{it->outroDuration, it->skipMode};
        break;
    }
}

// Unlike resolve(), this also sets the state to Idle. The context is kept, so reload() can build
// the ranges again.
void SkipIntroOutroManager::reset()
{
    introRange.reset();
    outroRange.reset();
    introShown = false;
    outroShown = false;
    setState(SkipIntroOutroStateEnum::Idle);
    skipIntroOutro.reset();
    emit skipIntroOutroChanged();
}

void SkipIntroOutroManager::setState(State state)
{
    skipIntroOutroState = state;
    // Emitted even when the state is unchanged, so repeated Idle updates each reach the listeners.
    emit skipIntroOutroStateChanged();
}

// Offers the button once per stay in the window. After cancelSkip() the flag is still set, so the
// next position does not bring the button back; updatePosition() clears it once the position is
// outside, and seeking back offers it again.
void SkipIntroOutroManager::applyIntroCandidate(State candidate)
{
    if (introShown)
        return;
    introShown = true;
    setState(candidate);
}

void SkipIntroOutroManager::applyOutroCandidate(State candidate)
{
    if (outroShown)
        return;
    outroShown = true;
    setState(candidate);
}

// Takes position and duration in seconds, like the ranges. The intro is checked first, and while
// its window holds, the outro is not looked at.
void SkipIntroOutroManager::updatePosition(int position, int duration, const std::function<bool()> &hasNext)
{
    if (duration == 0) {
        setState(SkipIntroOutroStateEnum::Idle);
        return;
    }
    if (introRange) {
        const IntroRange r = *introRange;
        if (r.mode == SkipIntroOutroModeEnum::ShowSkipButton) {
            if (r.start <= position && position < r.end)
                return applyIntroCandidate(SkipIntroOutroStateEnum::SkipIntroButton);
            introShown = false;
        } else if (r.mode == SkipIntroOutroModeEnum::AutoSkip) {
            // The window is moved ahead by the countdown at both ends. With a countdown of 5 s, an
            // intro from 60 to 150 is offered from 55 up to, but not including, 145; a countdown
            // begun later would end with nothing left to skip.
            if (r.start - kCountdownSeconds <= position && position < r.end - kCountdownSeconds)
                return applyIntroCandidate(SkipIntroOutroStateEnum::SkipIntroCountdownButton);
            introShown = false;
        }
    }
    if (outroRange && outroRange->mode != SkipIntroOutroModeEnum::Off) {
        const OutroRange r = *outroRange;
        const bool countdown = r.mode == SkipIntroOutroModeEnum::AutoSkip;
        const int shift = countdown ? kCountdownSeconds : 0;
        // Counted back from the end: with a duration of 1440, an outro of 90 and a countdown of 5,
        // the window runs from 1345 to 1435. Without a countdown it is 1350 to 1440.
        const int from = duration - r.duration - shift;
        const int to = duration - shift;
        if (from <= position && position < to) {
            // Asked only inside the window. Without a next item the outro counts as not shown and
            // the state falls to Idle.
            if (hasNext && hasNext())
                return applyOutroCandidate(countdown ? SkipIntroOutroStateEnum::SkipOutroCountdownButton
                                                     : SkipIntroOutroStateEnum::SkipOutroButton);
        }
        outroShown = false;
    }
    setState(SkipIntroOutroStateEnum::Idle);
}

void SkipIntroOutroManager::skipIntro()
{
    if (!contextOwner || !introRange)
        return;
    // The end lies outside the window, so the first position reported from there clears the
    // button.
    emit seekRequested(introRange->end);
}

void SkipIntroOutroManager::skipOutro()
{
    if (contextOwner)
        emit skipNextRequested();
}

void SkipIntroOutroManager::cancelSkip()
{
    setState(SkipIntroOutroStateEnum::Idle);
}

void SkipIntroOutroManager::saveSkipIntroOutro(bool skipIntro, int introStart, int introEnd, bool skipOutro,
                                               int outroDuration, int skipMode)
{
    if (!contextOwner || !context)
        return;
    const Item item = context->item;
    // An entry is filed by series and season, so an item lacking either, or the season number, is
    // not saved.
    if (!item.SeriesId || !item.SeasonId || !item.ParentIndexNumber)
        return;
    SkipIntroOutro entry;
    entry.imdb = context->imdb.value_or(QString());
    entry.tmdb = context->tmdb.value_or(QString());
    entry.tvdb = context->tvdb.value_or(QString());
    entry.seasonIndex = *item.ParentIndexNumber;
    entry.seriesId = *item.SeriesId;
    entry.seasonId = *item.SeasonId;
    // The times are stored unchecked; resolve() ignores an intro whose start is not before its
    // end.
    entry.introStart = introStart;
    entry.introEnd = introEnd;
    entry.outroDuration = outroDuration;
    entry.skipIntro = skipIntro;
    entry.skipOutro = skipOutro;
    entry.skipMode = Mode(skipMode);
    skipIntroOutro = entry;
    emit skipIntroOutroChanged();
    // Stored before reload(), which reads the entry back from the file to rebuild the ranges.
    storeEntry(entry);
    reload();
}
