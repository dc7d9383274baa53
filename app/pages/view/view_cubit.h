#pragma once
// ViewCubit: the library screen's holder. It draws a random item of the library for shuffle play
// ("tvshows": one random series, then its first episode; other libraries: the first of 100 random
// films, music videos and videos) and hands it to the screen's player. While a draw runs the
// screen is covered by a full-window loading indicator (isLoading). Nothing plays once the
// holder is closed or gone, and closing ends the draw's request under way (or still queued).

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "common/state/cubit.h"
#include "models/local/emby_server.h"
#include "models/local/item_type.h"
#include "models/local/playback_data.h"
#include "models/local/qt_playback_data.h"
#include "models/remote/item_list.h"

struct ViewState
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(bool isLoading MEMBER isLoading)
    Q_PROPERTY(bool hasShuffleItem READ hasShuffleItem)

public:
    bool isLoading = false;
    std::optional<Item> shuffleItem;

    bool hasShuffleItem() const { return shuffleItem.has_value(); }
    bool operator==(const ViewState &other) const = default;
};

// How a drawn item starts: the player program (playerType 0) or the in-app player page.
struct ShufflePlayer
{
    std::function<void(QtPlaybackData)> playProgram;               // default: ZelvoPlayer::play
    std::function<void(QString path, QVariant extra)> pushRoute;   // default: the application's router
    std::function<qint64()> playerType;                            // default: the settings
    std::function<bool()> enableSecondarySubtitle;                 // default: the settings
};

class ViewCubit : public Cubit<ViewState>
{
    Q_OBJECT
    Q_PROPERTY(ViewState state READ state NOTIFY stateChanged)

public:
    explicit ViewCubit(EmbyServer server, QString collectionType, QObject *parent = nullptr);

    // The draw of the library's kind; ends when the item (if any) has been handed to the player.
    QCoro::Task<void> shuffle(QString libraryId);
    Q_INVOKABLE void shuffleLater(const QString &libraryId) { shuffle(libraryId); }

    // The draw by the library kind: item types and how many to ask for.
    static QList<ItemType> shuffleTypes(const QString &collectionType);
    static int shuffleLimit(const QString &collectionType);

    // Starts `item` as the settings say.
    void play(const Item &item);
    void setPlayer(ShufflePlayer player) { _player = std::move(player); }

private:
    EmbyServer _server;
    QString _collectionType;
    ShufflePlayer _player;
};
