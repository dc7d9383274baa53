/*
 * Turns the loose QVariant values that QML pages hand over into typed servers and items, and
 * answers layout, picture and toggle questions from them. The pure calculations sit in
 * DetailFrameRules, and the DetailFrame methods of the same name forward to them. Calls that need
 * a server or an item resolve it first and give an empty or false result when that fails. The
 * object holds no state but a guarded pointer to the settings, whose changes it passes on as one
 * signal.
 */
#include "pages/components/detail_frame.h"

#include "common/cache/image_provider.h"
#include "pages/components/cover_tiles.h"
#include "common/global/app_config_cubit.h"
#include "common/network/emby_urls.h"
#include "common/state/emby_server_cubit.h"
#include "common/state/item_cubit.h"
#include "common/state/item_list_model.h"
#include "models/extension_items.h"

#include <QJSValue>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Empty both when the id cannot be read and when no server has it, so callers need a single test.
std::optional<EmbyServer> serverOf(const QVariant &serverId)
{
    const std::optional<qint64> id = CoverTiles::toServerId(serverId);
    return id ? embyServerByIdMaybe(*id) : std::nullopt;
}

}   // namespace

namespace DetailFrameRules {

double headerHeight(double availableWidth, double windowHeight)
{
    const double width = std::isfinite(availableWidth) ? std::max(0.0, availableWidth) : 0.0;
    const double height = std::isfinite(windowHeight) ? std::max(0.0, windowHeight) : 0.0;
    // The inner max keeps the upper bound from dropping below 400, which std::clamp requires. In a
    // window 1000 high, a width of 1600 gives 900 and is cut to 700; a window 500 high gives 350
    // as the limit, so the height is 400.
    return std::clamp(width * 9 / 16, 400.0, std::max(400.0, 0.7 * height));
}

double fadeStop(double height)
{
    // A frame 576 high gives 0.5, one 200 high gives 1.44 and is cut to 1. Zero, negative and NaN
    // heights fail the comparison, which also avoids the division by zero.
    return height > 0 ? std::clamp(288 / height, 0.0, 1.0) : 1.0;
}

QList<Item> toItems(const QVariant &items)
{
    QList<Item> result;
    if (const auto *model = qobject_cast<ItemListModel *>(items.value<QObject *>()))
        return model->items();
    // A JS array arrives wrapped in a QJSValue and must be unwrapped before the type tests below,
    // which look at the exact type held.
    QVariant value = items;
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    if (value.metaType() == QMetaType::fromType<QList<Item>>())
        return value.value<QList<Item>>();
    if (value.typeId() != QMetaType::QVariantList)
        return result;
    for (const QVariant &entry : value.toList())
        if (std::optional<Item> item = CoverTiles::toItem(entry))
            result << std::move(*item);
    return result;
}

}   // namespace DetailFrameRules

DetailFrame::DetailFrame(QObject *parent)
    : DetailFrame(AppConfigCubit::instance(), parent) {}

DetailFrame::DetailFrame(AppConfigCubit *settings, QObject *parent)
    : QObject(parent), _settings(settings)
{
    // Fires on each state change of the settings, even when neither property read here has
    // changed.
    if (_settings)
        connect(_settings, &CubitBase::stateChanged, this, &DetailFrame::settingsChanged);
}

bool DetailFrame::enableExternalMpv() const
{
    return _settings && _settings->state().enableExternalMpv;
}

int DetailFrame::playerType() const
{
    return _settings ? int(_settings->state().playerType) : 0;
}

double DetailFrame::headerHeight(double availableWidth, double windowHeight) const
{
    return DetailFrameRules::headerHeight(availableWidth, windowHeight);
}

double DetailFrame::fadeStop(double height) const
{
    return DetailFrameRules::fadeStop(height);
}

bool DetailFrame::isVerticalImage(const QVariant &items) const
{
    // The leading :: is needed because this member hides the free function of the same name.
    return ::isVerticalImage(DetailFrameRules::toItems(items));
}

int DetailFrame::count(const QVariant &items) const
{
    return int(DetailFrameRules::toItems(items).size());
}

QString DetailFrame::backdropSource(const QVariant &serverId, const QVariant &item, double maxWidth) const
{
    const std::optional<EmbyServer> server = serverOf(serverId);
    const std::optional<Item> value = CoverTiles::toItem(item);
    if (!server || !value)
        return {};
    // The limit is cut to a whole number, so 640.7 asks for 640; zero, negative and non-finite
    // values send no limit.
    const std::optional<double> width =
        std::isfinite(maxWidth) && maxWidth > 0 ? std::optional<double>(std::floor(maxWidth)) : std::nullopt;
    return imageSource(
        EmbyUrls::getImageUrl(*server, *value, {ImageType::backdrop, ImageType::thumb, ImageType::primary}, width));
}

QString DetailFrame::logoSource(const QVariant &serverId, const QVariant &item) const
{
    const std::optional<EmbyServer> server = serverOf(serverId);
    const std::optional<Item> value = CoverTiles::toItem(item);
    if (!server || !value)
        return {};
    return imageSource(EmbyUrls::getLogoImageUrl(*server, *value));
}

DetailUserState DetailFrame::userState(const QVariant &item) const
{
    const std::optional<Item> value = CoverTiles::toItem(item);
    if (!value)
        return {};
    // An item without user data reads as a default UserData, while hasItem still tells it apart
    // from no item.
    const UserData user = value->userData.value_or(UserData());
    return {.hasItem = true,
            .id = value->id,
            .type = value->type,
            .isFavorite = user.isFavorite,
            .played = user.played,
            .isChannel = value->type == QLatin1String("TvChannel")};
}

bool DetailFrame::switchFavorite(const QVariant &serverId, const QVariant &item)
{
    const std::optional<EmbyServer> server = serverOf(serverId);
    const std::optional<Item> value = CoverTiles::toItem(item);
    if (!server || !value)
        return false;
    // A QCoro task starts at once and goes on after its Task object is gone, so dropping it does
    // not cancel the switch. True therefore means started, not succeeded.
    QCoro::Task<void> switching = ItemCubit::instance().switchFavoriteStatus(*server, *value);
    Q_UNUSED(switching);
    return true;
}

bool DetailFrame::switchPlayed(const QVariant &serverId, const QVariant &item)
{
    const std::optional<EmbyServer> server = serverOf(serverId);
    const std::optional<Item> value = CoverTiles::toItem(item);
    if (!server || !value)
        return false;
    QCoro::Task<void> switching = ItemCubit::instance().switchPlayedStatus(*server, *value);
    Q_UNUSED(switching);
    return true;
}
