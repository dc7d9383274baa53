// A shared library that uses the Fluent module the way `app` does: it links the module, adds the import
// path "qrc:/qt/qml" to its own engine and loads QML that imports Zelvo.Fluent.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QString>

extern "C" Q_DECL_EXPORT int zelvo_fluent_shell_check(char *error, int errorSize)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Zelvo.Fluent
        Item {
            width: 800; height: 600
            property int paneCount: nav.items.length
            property bool dark: FluTheme.dark
            FluNavigationView {
                id: nav
                anchors.fill: parent
                items: [
                    FluPaneItem { title: "Home"; icon: FluentIcons.Home },
                    FluPaneItemSeparator {},
                    FluPaneItemHeader { title: "Servers" }
                ]
                footerItems: [ FluPaneItem { title: "Settings"; icon: FluentIcons.Settings } ]
                FluAutoSuggestBox { placeholderText: "Search" }
            }
            FluAppBar { width: parent.width; showDark: true }
            FluInfoBar { anchors.fill: parent }
        }
    )",
                      QUrl(QStringLiteral("qrc:/shell/Shell.qml")));
    QObject *root = component.create();
    if (!root) {
        qsnprintf(error, errorSize, "%s", qPrintable(component.errorString()));
        return -1;
    }
    const int panes = root->property("paneCount").toInt();
    delete root;
    return panes;
}
