#pragma once
// The logic of the other-sources dialog: the five filters (chosen options kept for the whole run,
// on every page), the order of the listed copies (the preferred version first, then by bit rate)
// and the row marks ("Highest Bitrate" on exactly one row, "Preferred Version", the copy shown).

#include "models/local/source_wrapper.h"
#include "models/local/stream_language.h"

#include <QList>
#include <QString>

#include <optional>

enum class OtherSourceResolutionFilter { _8k,
                                         _4k,
                                         _1080p,
                                         other };
enum class OtherSourceVideoFilter { dolby,
                                    hdr,
                                    sdr };
enum class OtherSourceFrameRateFilter { highFrameRate };

struct OtherSourceFilters
{
    QList<OtherSourceResolutionFilter> resolution;
    QList<OtherSourceVideoFilter> video;
    QList<OtherSourceFrameRateFilter> frameRate;
    QList<StreamLanguage> subtitle;
    QList<StreamLanguage> audio;

    // The options each filter offers, in their order.
    static const QList<OtherSourceResolutionFilter> resolutionOptions;
    static const QList<OtherSourceVideoFilter> videoOptions;
    static const QList<OtherSourceFrameRateFilter> frameRateOptions;
    static const QList<StreamLanguage> subtitleOptions;   // chs, cht, eng, jpn, kor, other
    static const QList<StreamLanguage> audioOptions;      // chi, eng, jpn, kor, other

    // The choices of this run, empty at start, shared by every opening of the dialog.
    static OtherSourceFilters &current();
};

struct OtherSourceRow
{
    SourceWrapper candidate;
    bool highestBitrate = false;   // exactly one row
    bool preferredVersion = false;
    bool current = false;   // the copy the page shows (accent border)
};

namespace OtherSourceDialog {

// Whether the candidate passes all five filters.
bool passes(const SourceWrapper &candidate, const OtherSourceFilters &filters);
// The listed rows in order. `selectedSourceId` and `pageServerId` mark the copy shown.
QList<OtherSourceRow> rows(const QList<SourceWrapper> &candidates, const OtherSourceFilters &filters,
                           const QString &preferredVersion, const std::optional<QString> &selectedSourceId,
                           std::optional<qint64> pageServerId);

}   // namespace OtherSourceDialog
