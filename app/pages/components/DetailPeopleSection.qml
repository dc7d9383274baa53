import QtQuick
import Zelvo.Fluent
import ZelvoApp

// "Cast & Crew" of the page item: its People as a row of portrait tiles (ItemPeopleList); a click
// opens the person's page on the page's server. Hidden, heading included, without people.
DetailSection {
    id: section

    property var item: null
    property var serverId: Router.shellServer ? Router.shellServer.serverId : undefined

    objectName: "peopleSection"
    title: S.castAndCrew
    shown: people.people.length > 0

    ItemPeopleList {
        id: people
        width: section.width
        item: section.item
        serverId: section.serverId
    }
}
