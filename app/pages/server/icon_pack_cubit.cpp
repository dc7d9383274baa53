/*
 * Keeps the icon packs and custom icons as one state and maps them to tab indexes for the dialog.
 * A change copies the current state, edits the copy and hands it to _emit, which shows it, writes
 * the lists flagged as changed and repairs the selection; init fills the state without writing.
 * The network coroutines hold an ObjectGuard across their awaits where they use the object
 * afterwards, and read the state again once the answer is there. Tab calls turn a tab index into a
 * pack position through _packPosition before they touch a list.
 */
#include "pages/server/icon_pack_cubit.h"
#include "common/state/holder_guard.h"

#include <QPointer>

#include "common/global/storage_util.h"
#include "common/network/error_toast.h"
#include "common/network/repository.h"
#include "s.h"

QList<IconPack> IconPackCubit::parseIconPacks(const std::optional<QString> &text)
{
    if (!text)
        return {};
    // The result is all or nothing: one entry that throws discards the packs already read along
    // with it.
    try {
        const Json json = json::parse(text->toUtf8());
        if (!json.is_array())
            return {};
        QList<IconPack> packs;
        for (const Json &entry : json)
            packs.append(IconPack::fromJson(entry));
        return packs;
    } catch (...) {
        return {};
    }
}

QStringList IconPackCubit::parseCustomIcons(const std::optional<QString> &text)
{
    if (!text)
        return {};
    // Here too an entry that throws empties the whole result, as does text that is valid JSON but
    // not an array.
    try {
        const Json json = json::parse(text->toUtf8());
        if (!json.is_array())
            return {};
        QStringList icons;
        for (const Json &entry : json)
            icons.append(json::toQString(entry));
        return icons;
    } catch (...) {
        return {};
    }
}

QString IconPackCubit::iconPacksText(const QList<IconPack> &packs)
{
    Json array = Json::array();
    for (const IconPack &pack : packs)
        array.push_back(pack.toJson());
    return QString::fromUtf8(json::dump(array));
}

QString IconPackCubit::customIconsText(const QStringList &icons)
{
    Json array = Json::array();
    for (const QString &icon : icons)
        array.push_back(json::fromQString(icon));
    return QString::fromUtf8(json::dump(array));
}

// The single way out for changes after loading. Once the cubit is closed the change is dropped
// entirely, neither shown nor written.
void IconPackCubit::_emit(IconPackState next, bool packsChanged, bool customChanged)
{
    if (isClosed())
        return;
    emitState(next, true);
    // Written without waiting: the state is what the user sees now.
    if (packsChanged)
        StorageUtil::putString(QString::fromLatin1(iconPacksKey), iconPacksText(next.iconPacks));
    if (customChanged)
        StorageUtil::putString(QString::fromLatin1(customIconsKey), customIconsText(next.customIcons));
    // Counted after the new state is out, since tabs() reads the state. With three tabs and the
    // last selected (2), removing one leaves a count of 2, so the selection returns to 0.
    const int count = int(tabs().size());
    if (_selectedTab >= count && _selectedTab != 0)
        setSelectedTab(0);
}

QCoro::Task<void> IconPackCubit::init()
{
    // The object may be destroyed during either read, so after the awaits it is reached through
    // the guard only.
    const ObjectGuard self(this);
    auto readCustom = StorageUtil::getString(QString::fromLatin1(customIconsKey));
    const std::optional<QString> custom = co_await std::move(readCustom);
    auto readPacks = StorageUtil::getString(QString::fromLatin1(iconPacksKey));
    const std::optional<QString> packs = co_await std::move(readPacks);
    if (!self)
        co_return;
    // Emitted directly and not through _emit, so loading does not write the same lists back.
    self->emitState(IconPackState{parseCustomIcons(custom), parseIconPacks(packs)}, true);
}

QCoro::Task<void> IconPackCubit::addIconPack(QString url)
{
    const ObjectGuard self(this);
    try {
        auto request = Repository::getIconPack(url);
        const IconPack pack = co_await std::move(request);
        if (!self)
            co_return;
        // Read after the fetch, so changes made to the lists while it ran are kept.
        IconPackState next = self->state();
        // Stores the address the pack was fetched from, which is the key refreshIconPacks later
        // finds it by.
        next.iconPacks.append(pack.copyWith(std::nullopt, url));
        self->_emit(next, true, false);
    } catch (...) {
        ErrorExtension::toast(std::current_exception(), true);
    }
}

void IconPackCubit::addCustomIcon(const QString &url)
{
    IconPackState next = state();
    next.customIcons.append(url);
    _emit(next, false, true);
}

// The position serves only to look up the address before the fetch. If the pack at 2 is refreshed
// and the one at 0 is removed meanwhile, the answer still lands on the right pack, now at 1. When
// two packs share an address, the first one is replaced.
QCoro::Task<bool> IconPackCubit::refreshIconPacks(int position)
{
    if (position < 0 || position >= state().iconPacks.size())
        co_return false;
    const QString url = state().iconPacks.at(position).url;
    const ObjectGuard self(this);
    try {
        auto request = Repository::getIconPack(url);
        const IconPack pack = co_await std::move(request);
        if (!self || self->isClosed())
            co_return false;
        // The lists may have changed while the pack was fetched: find it again by its address.
        IconPackState next = self->state();
        for (IconPack &entry : next.iconPacks) {
            if (entry.url == url) {
                entry = pack.copyWith(std::nullopt, url);
                self->_emit(next, true, false);
                co_return true;
            }
        }
        co_return false;   // deleted meanwhile
    } catch (...) {
        ErrorExtension::toast(std::current_exception(), true);
        co_return false;
    }
}

void IconPackCubit::removeIconPacks(int position)
{
    if (position < 0 || position >= state().iconPacks.size())
        return;
    IconPackState next = state();
    next.iconPacks.removeAt(position);
    _emit(next, true, false);
}

// Edits a copy of the pack's icons and puts a new pack in the old one's place. The pack stays even
// when its last icon goes, and a later refresh replaces the whole entry, so removed icons return
// if the address still lists them.
void IconPackCubit::removeIconPacksIcon(int packPosition, int iconPosition)
{
    if (packPosition < 0 || packPosition >= state().iconPacks.size())
        return;
    IconPackState next = state();
    QList<IconPackData> icons = next.iconPacks.at(packPosition).icons;
    if (iconPosition < 0 || iconPosition >= icons.size())
        return;
    icons.removeAt(iconPosition);
    next.iconPacks[packPosition] = next.iconPacks.at(packPosition).copyWith(icons);
    _emit(next, true, false);
}

void IconPackCubit::removeCustomIcons()
{
    IconPackState next = state();
    next.customIcons.clear();
    _emit(next, false, true);
}

// Removing the last custom icon also removes the custom tab, which moves the pack tabs down by one
// index.
void IconPackCubit::removeCustomIconsIcon(int position)
{
    if (position < 0 || position >= state().customIcons.size())
        return;
    IconPackState next = state();
    next.customIcons.removeAt(position);
    _emit(next, false, true);
}

// Uses no member, so it needs no guard; a failure gives none, which callers must keep apart from
// false.
QCoro::Task<std::optional<bool>> IconPackCubit::isImageType(QString url)
{
    try {
        auto request = Repository::isImageType(url);
        const bool image = co_await std::move(request);
        co_return image;
    } catch (...) {
        ErrorExtension::toast(std::current_exception(), true);
        co_return std::nullopt;
    }
}

QStringList IconPackCubit::tabs() const
{
    QStringList titles;
    if (!state().customIcons.isEmpty()) {
        QString title = QStringLiteral("Custom Icons");
        // If the translated title cannot be had, the English one stays, so the tab still exists
        // and the indexes keep matching _packPosition.
        try {
            title = S::current().customIcons();
        } catch (...) {
        }
        titles << title;
    }
    for (const IconPack &pack : state().iconPacks)
        titles << pack.name;
    return titles;
}

void IconPackCubit::setSelectedTab(int tab)
{
    if (tab == _selectedTab)
        return;
    _selectedTab = tab;
    emit selectedTabChanged();
}

// The custom tab takes index 0 only while there are custom icons. With them, tab 1 is pack 0 and
// tab 0 gives -1; without them, tab 0 is pack 0.
int IconPackCubit::_packPosition(int tabIndex) const
{
    const int offset = state().customIcons.isEmpty() ? 0 : 1;
    const int position = tabIndex - offset;
    return position >= 0 && position < state().iconPacks.size() ? position : -1;
}

// An index that matches no tab gives an empty one: not custom, with no description and no icons.
IconPackTab IconPackCubit::tab(int index) const
{
    IconPackTab tab;
    tab.custom = !state().customIcons.isEmpty() && index == 0;
    if (tab.custom) {
        for (const QString &url : state().customIcons)
            tab.icons.append(IconPackIcon{.url = url});
    } else if (const int position = _packPosition(index); position >= 0) {
        const IconPack &pack = state().iconPacks.at(position);
        tab.description = pack.description;
        for (const IconPackData &icon : pack.icons)
            tab.icons.append(IconPackIcon{.name = icon.name, .url = icon.url});
    }
    return tab;
}

void IconPackCubit::deleteTab(int index)
{
    if (!state().customIcons.isEmpty() && index == 0) {
        removeCustomIcons();
        return;
    }
    const int position = _packPosition(index);
    if (position < 0)
        return;
    // Done here because _emit only catches an index past the end: with tab 1 of three deleted,
    // index 1 would still exist and the selection would slide to the next pack.
    if (index == _selectedTab)
        setSelectedTab(0);
    removeIconPacks(position);
}

void IconPackCubit::refreshTab(int index)
{
    const int position = _packPosition(index);
    // The custom tab has no address to fetch from, so the call ends here without emitting
    // refreshed.
    if (position < 0)
        return;
    const ObjectGuard self(this);
    auto task = refreshIconPacks(position);
    task.then([self](bool ok) {
        if (self && !self->isClosed())
            emit self->refreshed(ok);
    });
}

void IconPackCubit::deleteIcon(int tabIndex, int iconIndex)
{
    if (!state().customIcons.isEmpty() && tabIndex == 0)
        removeCustomIconsIcon(iconIndex);
    else if (const int position = _packPosition(tabIndex); position >= 0)
        removeIconPacksIcon(position, iconIndex);
}

void IconPackCubit::submitAddress(const QString &url)
{
    // One confirm at a time: a second press while the first runs is ignored, as is an empty
    // address.
    if (_adding || url.isEmpty())
        return;
    _adding = true;
    emit addingChanged();
    const ObjectGuard self(this);
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine's frame. Captures would live in the local closure, which is gone once this method
    // returns while the coroutine is still waiting.
    auto run = [](ObjectGuard<IconPackCubit> self, QString url, int runId) -> QCoro::Task<void> {
        auto head = self->isImageType(url);
        const std::optional<bool> image = co_await std::move(head);
        bool close = false;
        if (image && self) {
            if (*image) {
                self->addCustomIcon(url);
            } else {
                auto adding = self->addIconPack(url);
                co_await std::move(adding);
            }
            // Reached after a failed pack fetch too, because addIconPack catches its own errors
            // and returns normally.
            close = true;
        }
        if (!self || self->_addRun != runId)
            co_return;   // gone, or its dialog was closed meanwhile
        self->_adding = false;
        emit self->addingChanged();
        if (!self->isClosed())
            emit self->addFinished(close);
    };
    // The number ties the busy state to one dialog. Run 1 starts, its dialog closes (2) and a new
    // confirm starts run 3; when run 1 ends, 3 is not 1, so it leaves the busy state of run 3
    // alone and emits nothing.
    run(self, url, ++_addRun);
}

void IconPackCubit::addDialogClosed()
{
    if (!_adding)
        return;
    // Makes the running confirm's number stale, so that it cannot end the busy state of a later
    // one.
    ++_addRun;
    _adding = false;
    emit addingChanged();
}
