#pragma once
// The icon packs and single icon addresses of the "Set Icon" dialog. Both lists live in the
// preferences as JSON text ("iconPacks", "customIcons") and are shared by all servers; each change
// is shown first and then written as the whole list, without waiting for the write.

#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

#include "common/state/cubit.h"
#include "models/remote/icon_pack.h"

struct IconPackState
{
    QStringList customIcons;
    QList<IconPack> iconPacks;
};

// An icon of a tab: its name (custom icons have none) and address.
struct IconPackIcon
{
    Q_GADGET
    QML_VALUE_TYPE(iconPackIcon)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString url MEMBER url)

public:
    QString name;
    QString url;

    bool operator==(const IconPackIcon &other) const = default;
};

// What a tab of the icon dialog shows: the custom icons or a pack's (its description).
struct IconPackTab
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(bool custom MEMBER custom)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QList<IconPackIcon> icons MEMBER icons)

public:
    bool custom = false;
    QString description;
    QList<IconPackIcon> icons;

    bool operator==(const IconPackTab &other) const = default;
};

class IconPackCubit : public Cubit<IconPackState>
{
    Q_OBJECT
    // The tab titles: "Custom Icons" first when there is a custom icon, then each pack's name.
    Q_PROPERTY(QStringList tabs READ tabs NOTIFY stateChanged)
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY stateChanged)
    // True while the add dialog's confirm runs (its busy cover).
    Q_PROPERTY(bool adding READ adding NOTIFY addingChanged)

public:
    static constexpr const char *iconPacksKey = "iconPacks";
    static constexpr const char *customIconsKey = "customIcons";

    explicit IconPackCubit(QObject *parent = nullptr)
        : Cubit<IconPackState>({}, parent) {}

    // The lists from their JSON text; an unreadable or missing text gives the empty list.
    static QList<IconPack> parseIconPacks(const std::optional<QString> &text);
    static QStringList parseCustomIcons(const std::optional<QString> &text);
    static QString iconPacksText(const QList<IconPack> &packs);
    static QString customIconsText(const QStringList &icons);

    QCoro::Task<void> init();
    QCoro::Task<void> addIconPack(QString url);
    void addCustomIcon(const QString &url);
    // Fetches the pack again from its address and puts the answer where that pack is when it
    // arrives (found by address); a pack deleted meanwhile stays deleted. False on failure, for an
    // invalid position, or when the pack is gone.
    QCoro::Task<bool> refreshIconPacks(int position);
    void removeIconPacks(int position);
    void removeIconPacksIcon(int packPosition, int iconPosition);
    void removeCustomIcons();
    void removeCustomIconsIcon(int position);
    // True: an image; false: something else (a pack); none after a failure (toasted).
    QCoro::Task<std::optional<bool>> isImageType(QString url);

    QStringList tabs() const;
    bool isEmpty() const { return state().customIcons.isEmpty() && state().iconPacks.isEmpty(); }
    int selectedTab() const { return _selectedTab; }
    void setSelectedTab(int tab);
    bool adding() const { return _adding; }

    // The view's calls.
    Q_INVOKABLE void load() { init(); }
    Q_INVOKABLE IconPackTab tab(int index) const;
    // "Delete" on a tab header, keeping the selection on an existing tab.
    Q_INVOKABLE void deleteTab(int index);
    // "Refresh Icon Pack" on a pack tab; emits refreshed(true) after success ("Refresh Successful").
    Q_INVOKABLE void refreshTab(int index);
    // "Delete" on a tile of a tab.
    Q_INVOKABLE void deleteIcon(int tabIndex, int iconIndex);
    // The add dialog's Confirm: HEAD decides icon or pack. Emits addFinished(close): true after an
    // icon or a pack attempt (also a failed one), false after a failed HEAD (the dialog stays).
    Q_INVOKABLE void submitAddress(const QString &url);
    // The add dialog went away (Escape, a press beside it) while its confirm ran: the busy state
    // ends, so a new add dialog can be used at once. The running confirm still adds what it finds
    // but reports to no dialog.
    Q_INVOKABLE void addDialogClosed();

signals:
    void selectedTabChanged();
    void addingChanged();
    void addFinished(bool close);
    void refreshed(bool ok);

private:
    void _emit(IconPackState next, bool packsChanged, bool customChanged);
    int _packPosition(int tabIndex) const;   // -1 for the custom tab or none

    int _selectedTab = 0;
    bool _adding = false;
    int _addRun = 0;   // the confirm whose dialog is still shown
};
