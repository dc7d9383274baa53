#pragma once
// The holder of the playback-information screen (PlaybackInfoScreen.qml beside it), on the page
// base: it builds the page's `PlaybackInfoScreenModel` from the route page (server, item, media
// source id, other-sources key), loads through it, and shows the view what it draws: the shown
// item's texts, its lists, the source selector, the other-sources dialog's rows and filters.

#include "pages/components/page_holder.h"
#include "common/state/item_list_model.h"
#include "pages/media_info/media_source_selector_state.h"
#include "pages/media_info/playback_info_screen.h"
#include "pages/media_info/playback_info_sections.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

// An option of a filter of the other-sources dialog: its label and whether it is chosen.
struct FilterOption
{
    Q_GADGET
    QML_VALUE_TYPE(filterOption)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool checked MEMBER checked)

public:
    QString label;
    bool checked = false;

    bool operator==(const FilterOption &other) const = default;
};

// The shown item's texts and marks as the page reads them; all empty while nothing is shown.
struct PlaybackInfoItemTexts
{
    Q_GADGET
    QML_VALUE_TYPE(playbackInfoItemTexts)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(bool hasSeries MEMBER hasSeries)
    Q_PROPERTY(QString episodeLine MEMBER episodeLine)
    Q_PROPERTY(QString rating MEMBER rating)
    Q_PROPERTY(QString premiereDate MEMBER premiereDate)
    Q_PROPERTY(QStringList genres MEMBER genres)
    Q_PROPERTY(QString officialRating MEMBER officialRating)
    Q_PROPERTY(QString overview MEMBER overview)
    Q_PROPERTY(QString backdropSource MEMBER backdropSource)
    Q_PROPERTY(QString logoSource MEMBER logoSource)
    Q_PROPERTY(bool isFavorite MEMBER isFavorite)
    Q_PROPERTY(bool played MEMBER played)
    Q_PROPERTY(double playedFraction MEMBER playedFraction)
    Q_PROPERTY(bool resume MEMBER resume)
    Q_PROPERTY(bool isChannel MEMBER isChannel)

public:
    QString id;
    QString type;
    QString title;
    bool hasSeries = false;
    QString episodeLine;   // "S1:E2 - Name" for an episode
    QString rating;        // the community rating with one decimal, "" without one
    QString premiereDate;
    QStringList genres;
    QString officialRating;
    QString overview;
    QString backdropSource;
    QString logoSource;
    bool isFavorite = false;
    bool played = false;
    double playedFraction = 0;   // 0..1
    bool resume = false;
    bool isChannel = false;

    bool operator==(const PlaybackInfoItemTexts &other) const = default;
};

class PlaybackInfoPageHolder : public PageHolder
{
    Q_OBJECT
    QML_ELEMENT
    // The shown item's texts. The item itself (an Item, for the shared controls) is the base's
    // `item`.
    Q_PROPERTY(PlaybackInfoItemTexts itemTexts READ itemTexts NOTIFY stateChanged)
    // The lists of the shown page (empty while nothing is shown or a list is absent); each model
    // tells its views only of its own rows' changes, so a tile keeps its place otherwise.
    Q_PROPERTY(ItemListModel *seasons READ seasons CONSTANT)
    Q_PROPERTY(ItemListModel *episodes READ episodes CONSTANT)
    Q_PROPERTY(ItemListModel *additionalParts READ additionalParts CONSTANT)
    Q_PROPERTY(ItemListModel *similar READ similar CONSTANT)
    Q_PROPERTY(ItemListModel *boxSets READ boxSets CONSTANT)
    // The episode strip: the page item's tile (-1 for none) and its episode (an Item or null), the
    // episode being loaded (an Item or null), the season menu's entries (title and selected; shown
    // with 2 seasons or more), the page item's SeasonName.
    Q_PROPERTY(int currentEpisodeIndex READ currentEpisodeIndex NOTIFY stateChanged)
    Q_PROPERTY(QVariant currentEpisode READ currentEpisode NOTIFY stateChanged)
    Q_PROPERTY(QVariant loadingEpisode READ loadingEpisode NOTIFY stateChanged)
    Q_PROPERTY(QList<SelectorEntry> seasonEntries READ seasonEntries NOTIFY stateChanged)
    Q_PROPERTY(QString seasonName READ seasonName NOTIFY stateChanged)
    // The chapter row shows (the item's chapters by the setting chapterType).
    Q_PROPERTY(bool showChapters READ showChapters NOTIFY chaptersChanged)
    // The media information list (PlaybackInfoSections::mediaInfo) and the show-path flag.
    Q_PROPERTY(QList<MediaInfoSource> mediaInfo READ mediaInfo NOTIFY mediaInfoChanged)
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
    // The other-sources dialog: rows in order.
    Q_PROPERTY(QList<OtherSourceEntry> otherSourceRows READ otherSourceRows NOTIFY otherSourcesChanged)
    // Servers still searching.
    Q_PROPERTY(int otherSourcesLoading READ otherSourcesLoading NOTIFY otherSourcesChanged)

public:
    // The dialog's filters, in the order of its buttons.
    enum Filter { ResolutionFilter,
                  VideoFilter,
                  FrameRateFilter,
                  SubtitleFilter,
                  AudioFilter };
    Q_ENUM(Filter)

    explicit PlaybackInfoPageHolder(QObject *parent = nullptr);

    using PageHolder::open;
    // The same as a route page with these parts; `page` (optional) is the page watched for returns.
    bool open(qint64 serverId, const Item &item, std::optional<QString> mediaSourceId,
              std::optional<qint64> otherSourcesKey, AppRouter *router, RoutePage *page = nullptr);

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
    // A tile of the strip by its episode (an Item): the same as its index.
    Q_INVOKABLE void changeEpisodeTo(const QVariant &episode);
    // The jump dialog's confirm: the episode the text names (PlaybackInfoSections::jumpTarget), -1
    // when the text is no number (the dialog stays open). The page moves there.
    Q_INVOKABLE int jump(const QString &text);
    // A chapter of the chapter row (its StartPositionTicks): plays the page item from there with
    // the setting playerType.
    Q_INVOKABLE void playChapter(const QVariant &startPositionTicks);
    // The media information's source line: toggles and stores the show-path flag.
    Q_INVOKABLE void toggleShowPath();

    // Filters of the dialog (Filter values): the options, the label of the button ("Any" or the
    // chosen labels), whether the button shows the filter as active, and a click on option `option`.
    Q_INVOKABLE QList<FilterOption> filterOptions(int filter) const;
    Q_INVOKABLE QString filterLabel(int filter) const;
    Q_INVOKABLE bool filterActive(int filter) const;
    Q_INVOKABLE void toggleFilterOption(int filter, int option);

    PlaybackInfoItemTexts itemTexts() const;
    QString loadingEpisodeId() const;
    int currentEpisodeIndex() const;
    QVariant currentEpisode() const;
    QVariant loadingEpisode() const;
    QList<SelectorEntry> seasonEntries() const;
    QString seasonName() const;
    bool showChapters() const;
    QList<MediaInfoSource> mediaInfo() const;
    bool showPath() const { return _showPath; }
    ItemListModel *seasons() const { return _seasons; }
    ItemListModel *episodes() const { return _episodes; }
    ItemListModel *additionalParts() const { return _additionalParts; }
    ItemListModel *similar() const { return _similar; }
    ItemListModel *boxSets() const { return _boxSets; }
    MediaSourceSelectorState *selector() const { return _model ? _model->selector() : nullptr; }
    QObject *selectorObject() const { return selector(); }
    QString duration() const;
    bool externalLoading() const { return _model && _model->externalLoading(); }
    bool enableExternalMpv() const;
    bool enableSecondarySubtitle() const;
    QList<OtherSourceEntry> otherSourceRows() const;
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
    void chaptersChanged();
    void mediaInfoChanged();
    // The strip scrolls to tile `index` (a success state of another kind, item, length or series).
    void scrollStrip(int index);

protected:
    CubitBase *createCubit(const EmbyServer &server, const QVariant &argument) override;
    void opened() override;
    QCoro::Task<void> loadFromCache() override;
    QCoro::Task<void> loadFromNetwork() override;
    QCoro::Task<void> refresh() override;
    LoadStatus::Status cubitStatus() const override;
    void updateItemIfNeed(qint64 serverId, const QString &itemId, const UserData &userData) override;
    // The lists of the state just published; the strip scrolls when the state says so.
    std::optional<Item> showState() override;

private:
    QCoro::Task<void> _readShowPath();
    bool _isAdministrator() const;

    std::unique_ptr<PlaybackInfoScreenModel> _model;
    // The parts of a route page opened without one.
    std::optional<QString> _mediaSourceId;
    std::optional<qint64> _otherSourcesKey;
    bool _showPath = false;
    PlaybackInfoSections::StripKey _stripKey;
    std::optional<PlaybackInfoSections::StripKey> _stripSuccessKey;
    ItemListModel *_seasons;
    ItemListModel *_episodes;
    ItemListModel *_additionalParts;
    ItemListModel *_similar;
    ItemListModel *_boxSets;
};
