import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The Trakt section: the sync switch, the sign-in row (sign in, or sign out after confirming) and
// the progress at which an item counts as watched; a modal loading indicator while a sign-in code
// is exchanged.
SettingsExpander {
    id: section
    required property SettingsView settings

    objectName: "traktSection"
    iconSource: 0xE627
    title: S.sync

    SettingsTraktState { id: trakt }

    SwitchSettingsItem {
        objectName: "traktSyncRow"
        insetLeft: 48
        picture: "qrc:/qt/qml/ZelvoApp/pages/components/assets/traktSync.png"
        title: S.traktSync
        value: section.settings.values.enableTraktSync
        onChangeRequested: section.settings.values.setEnableTraktSync(requested)
    }
    SimpleSettingsItem {
        objectName: "traktAuthorizationRow"
        insetLeft: 48
        iconSource: 0xEA77
        title: S.traktAuthorization
        description: trakt.signedIn ? S.traktAuthorizationLogout(trakt.userName) : S.traktAuthorizationLogin
        tappable: true
        onTapped: trakt.signedIn ? logoutDialog.open() : trakt.signIn()
    }
    SliderSettingsItem {
        objectName: "traktWatchedThresholdRow"
        insetLeft: 48
        iconSource: 0xE03B
        title: S.traktWatchedThreshold
        description: S.traktWatchedThresholdDescription
        divisions: 0; fractionDigits: 0; suffix: "%"
        from: Math.round(section.settings.values.traktWatchedThresholdRange.minimum * 100); to: Math.round(section.settings.values.traktWatchedThresholdRange.maximum * 100)
        value: section.settings.values.traktWatchedThreshold * 100
        onChangeRequested: section.settings.values.setTraktWatchedThreshold(requested / 100)
    }

    SettingsDialog {
        id: logoutDialog
        objectName: "traktLogoutDialog"
        title: S.traktLogout
        message: S.traktLogoutConfirm
        dismiss: SettingsDialog.Dismiss.ButtonsOnly
        onPositiveClicked: trakt.signOut()
    }
    SettingsLoadingDialog {
        objectName: "traktLoadingDialog"
        title: S.traktAuthorization
        shown: trakt.loadingVisible
    }
}
