#pragma once
// The holder of the playback-information screen (PlaybackInfoScreen.qml beside it): it builds the
// page's `PlaybackInfoScreenModel` from the route page (server, item, media source id,
// other-sources key), starts it when the page appears and stops it when the page goes, and shows
// the view what it draws: the page state, the shown item's texts and pictures, the source
// selector, the other-sources dialog's rows and filters.

#include "common/state/item_list_model.h"
#include "common/components/load_status.h"
#include "common/state/cubit.h"
#include "pages/media_info/media_source_selector_state.h"
#include "pages/media_info/playback_info_screen.h"
#include "pages/media_info/playback_info_sections.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

class RoutePage;

class PlaybackInfoPageHolder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LoadStatus::Status status READ status NOTIFY stateChanged)
    // The shown item: "id", "type", "title", "episodeLine", "rating", "premiereDate", "genres",
    // "officialRating", "overview", "backdropSource", "logoSource", "isFavorite", "played",
    // "playedFraction" (0..1), "resume", "isChannel", "hasSeries"; empty while nothing is shown.
    Q_PROPERTY(QVariantMap item READ item NOTIFY stateChanged)
    // The shown item as the shared controls take it (an Item), null while nothing is shown.
    Q_PROPERTY(QVariant itemValue READ itemValue NOTIFY itemValueChanged)
    // The lists of the shown page as Item values (empty while nothing is shown or a list is absent);
    // each announces a change only when its own list changed, so a row keeps its place otherwise.
    Q_PROPERTY(QVariantList seasons READ seasons NOTIFY seasonsChanged)
    Q_PROPERTY(QVariantList episodes READ episodes NOTIFY episodesChanged)
    Q_PROPERTY(ItemListModel *additionalParts READ additionalParts CONSTANT)
    Q_PROPERTY(ItemListModel *similar READ similar CONSTANT)
    Q_PROPERTY(ItemListModel *boxSets READ boxSets CONSTANT)
    // The episode strip: the page item's tile (-1 for none), the episode being loaded (an Item or
    // null), the season menu's entries ("title", "selected"; shown with 2 seasons or more), the
    // page item's SeasonName.
    Q_PROPERTY(int currentEpisodeIndex READ currentEpisodeIndex NOTIFY stateChanged)
    Q_PROPERTY(QVariant loadingEpisode READ loadingEpisode NOTIFY stateChanged)
    Q_PROPERTY(QVariantList seasonEntries READ seasonEntries NOTIFY stateChanged)
    Q_PROPERTY(QString seasonName READ seasonName NOTIFY stateChanged)
    // The chapter row shows (the item's chapters by the setting chapterType).
    Q_PROPERTY(bool showChapters READ showChapters NOTIFY chaptersChanged)
    // The media information list (PlaybackInfoSections::mediaInfo) and the show-path flag.
    Q_PROPERTY(QVariantList mediaInfo READ mediaInfo NOTIFY mediaInfoChanged)
    Q_PROPERTY(bool showPath READ showPath NOTIFY mediaInfoChanged)
    // The episode whose load runs while the shown one stays ("" when none).
    Q_PROPERTY(QString loadingEpisodeId READ loadingEpisodeId NOTIFY stateChanged)
    // The page's MediaSourceSelectorState (its entry lists and choose* calls).
    Q_PROPERTY(QObject *selector READ selectorObject NOTIFY modelChanged)
    // The running time of the chosen version ("95m 7s"), empty when none or zero.
    Q_PROPERTY(QString duration READ duration NOTIFY selectionChanged)
    Q_PROPERTY(bool externalLoading READ externalLoading NOTIFY externalLoadingChanged)
    Q_PROPERTY(bool enableExternalMpv READ enableExternalMpv NOTIFY settingsChanged)
    Q_PROPERTY(bool enableSecondarySubtitle READ enableSecondarySubtitle NOTIFY settingsChanged)
    // The other-sources dialog: rows in order, each a map with "serverName", "serverRemark",
    // "lastWatched", "iconSource", "avatarSource", "isJellyfin", "sourceName", "tags" (texts in
    // their order), "episodeCount" (text or ""), "current".
    Q_PROPERTY(QVariantList otherSourceRows READ otherSourceRows NOTIFY otherSourcesChanged)
    // Servers still searching.
    Q_PROPERTY(int otherSourcesLoading READ otherSourcesLoading NOTIFY otherSourcesChanged)

public:
    // The dialog's filters, in the order of its buttons.
    enum Filter { ResolutionFilter, VideoFilter, FrameRateFilter, SubtitleFilter, AudioFilter };
    Q_ENUM(Filter)

    explicit PlaybackInfoPageHolder(QObject *parent = nullptr);
    ~PlaybackInfoPageHolder() override;

    // The page appears with its route page: the model is built and started (once).
    Q_INVOKABLE void open(QObject *routePage);
    // Tests and the view: the same from the parts of a route page.
    void open(qint64 serverId, const Item &item, std::optional<QString> mediaSourceId,
              std::optional<qint64> otherSourcesKey);
    // The page goes.
    Q_INVOKABLE void close();

    Q_INVOKABLE void retry();
    // Plays the shown item: `playerType` -1 takes the setting `playerType`.
    Q_INVOKABLE void play(int playerType = -1);
    Q_INVOKABLE void showOtherSources();
    Q_INVOKABLE void chooseOtherSource(int row);
    // The title: the series page of an episode ("/series" with the server and the page item).
    Q_INVOKABLE void openSeries();
    // The season menu's entry `index`: the first item of that season.
    Q_INVOKABLE void changeSeason(int index);
    // A tile of the strip: the page moves to episode `index`, carrying the stream choices.
    Q_INVOKABLE void changeEpisode(int index);
    // The jump dialog's confirm: the episode the text names (PlaybackInfoSections::jumpTarget), -1
    // when the text is no number (the dialog stays open). The page moves there.
    Q_INVOKABLE int jump(const QString &text);
    // A chapter of the chapter row (its StartPositionTicks): plays the page item from there with
    // the setting playerType.
    Q_INVOKABLE void playChapter(const QVariant &startPositionTicks);
    // The media information's source line: toggles and stores the show-path flag.
    Q_INVOKABLE void toggleShowPath();
    Q_INVOKABLE void toggleFavorite();
    Q_INVOKABLE void togglePlayed();

    // Filters of the dialog (Filter values): the options with "label" and "checked", the label of
    // the button ("Any" or the chosen labels), whether the button shows the filter as active, and
    // a click on option `option`.
    Q_INVOKABLE QVariantList filterOptions(int filter) const;
    Q_INVOKABLE QString filterLabel(int filter) const;
    Q_INVOKABLE bool filterActive(int filter) const;
    Q_INVOKABLE void toggleFilterOption(int filter, int option);

    LoadStatus::Status status() const;
    QVariantMap item() const;
    QVariant itemValue() const;
    QString loadingEpisodeId() const;
    int currentEpisodeIndex() const;
    QVariant loadingEpisode() const;
    QVariantList seasonEntries() const;
    QString seasonName() const;
    bool showChapters() const;
    QVariantList mediaInfo() const;
    bool showPath() const { return _showPath; }
    QVariantList seasons() const;
    QVariantList episodes() const;
    ItemListModel *additionalParts() const { return _additionalParts; }
    ItemListModel *similar() const { return _similar; }
    ItemListModel *boxSets() const { return _boxSets; }
    MediaSourceSelectorState *selector() const { return _model ? _model->selector() : nullptr; }
    QObject *selectorObject() const { return selector(); }
    QString duration() const;
    bool externalLoading() const { return _model && _model->externalLoading(); }
    bool enableExternalMpv() const;
    bool enableSecondarySubtitle() const;
    QVariantList otherSourceRows() const;
    int otherSourcesLoading() const { return _model ? _model->otherSourcesLoading() : 0; }

    PlaybackInfoScreenModel *model() const { return _model.get(); }

    // The option labels of a filter, in option order.
    static QStringList optionLabels(int filter);

signals:
    void stateChanged();
    void modelChanged();
    void selectionChanged();
    void externalLoadingChanged();
    void settingsChanged();
    void otherSourcesChanged();
    void itemValueChanged();
    void chaptersChanged();
    void mediaInfoChanged();
    // The strip scrolls to tile `index` (a success state of another kind, item, length or series).
    void scrollStrip(int index);
    void seasonsChanged();
    void episodesChanged();

private:
    // The lists of the state just published, each kept and announced when it changed.
    void _updateLists();
    void _onItemEffect(const EffectPtr &effect);

    std::unique_ptr<PlaybackInfoScreenModel> _model;
    std::optional<qint64> _serverId;
    QCoro::Task<void> _readShowPath();
    bool _isAdministrator() const;

    std::optional<Item> _shownItem;
    bool _showPath = false;
    PlaybackInfoSections::StripKey _stripKey;
    std::optional<PlaybackInfoSections::StripKey> _stripSuccessKey;
    QList<Item> _seasons, _episodes;
    ItemListModel *_additionalParts;
    ItemListModel *_similar;
    ItemListModel *_boxSets;
};
