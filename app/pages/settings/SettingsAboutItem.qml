import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The about section: the version, and the maker's contact rows when the build names them.
SettingsExpander {
    id: section
    required property SettingsPageState page

    objectName: "aboutSection"
    iconSource: 0xE88E
    title: "Zelvo Kivra"
    description: S.aboutDescription

    SimpleSettingsItem {
        objectName: "versionRow"
        insetLeft: 48; insetTop: 8; insetBottom: 8
        title: S.version
        description: section.page.versionText
    }
    SimpleSettingsItem {
        objectName: "contactRow"
        visible: section.page.contactEmail !== ""
        insetLeft: 48; insetTop: 8; insetBottom: 8
        title: S.contactAuthor
        description: section.page.contactEmail
        tappable: true
        onTapped: section.page.openContactMail()
    }
    SimpleSettingsItem {
        objectName: "telegramRow"
        visible: section.page.telegramChannel !== "" && section.page.telegramUrl !== ""
        insetLeft: 48; insetTop: 8; insetBottom: 8
        title: S.telegramChannel
        description: section.page.telegramChannel
        tappable: true
        onTapped: section.page.openTelegram()
    }
}
