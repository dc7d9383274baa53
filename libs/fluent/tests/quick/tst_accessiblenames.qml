import QtQuick
import QtTest
import Zelvo.Fluent

// Every control a user acts on carries a role and a name for screen readers: its text, the tool tip
// text of an icon button, the placeholder of a text field.
Item {
    id: root
    width: 800
    height: 500

    Component { id: buttonComponent; FluButton { text: "Retry" } }
    Component { id: filledComponent; FluFilledButton { text: "Save" } }
    Component { id: iconButtonComponent; FluIconButton { iconSource: FluentIcons.Back; text: "Back" } }
    Component { id: textBoxComponent; FluTextBox { placeholderText: "Server address" } }
    Component { id: searchComponent; FluAutoSuggestBox { placeholderText: "Search" } }
    Component { id: switchComponent; FluToggleSwitch { text: "Hardware decoding" } }
    Component { id: sliderComponent; FluSlider { value: 40 } }
    Component { id: spinComponent; FluSpinBox { value: 7; to: 20 } }
    Component { id: appBarComponent; FluAppBar { width: 300; showDark: true; showStayTop: true } }
    Component { id: navigationComponent
        FluNavigationView {
            width: 400
            height: 400
            items: [
                FluPaneItem { title: "Home"; icon: FluentIcons.Home },
                FluPaneItem { title: "Favorites"; icon: FluentIcons.Heart }
            ]
            footerItems: [
                FluPaneItem { title: "Settings"; icon: FluentIcons.Settings }
            ]
        }
    }
    Component { id: dialogComponent
        FluContentDialog {
            title: "Delete server"
            buttonFlags: FluContentDialogType.NeutralButton | FluContentDialogType.NegativeButton | FluContentDialogType.PositiveButton
            neutralText: "Later"
            negativeText: "Cancel"
            positiveText: "Delete"
        }
    }
    Component { id: infoBarComponent; FluInfoBar { anchors.fill: parent; closable: true } }
    Component { id: delegateComponent; FluItemDelegate { text: "Living room" } }

    TestCase {
        name: "FluAccessibleNames"
        when: windowShown

        // Every descendant of `item` (popups' content included through `contentItem`).
        function descendants(item, out) {
            out = out || []
            const kids = item.children || []
            for (let i = 0; i < kids.length; ++i) {
                out.push(kids[i])
                descendants(kids[i], out)
            }
            return out
        }
        function withName(item, role, name) {
            const all = descendants(item)
            for (let i = 0; i < all.length; ++i) {
                if (all[i].visible && all[i].Accessible.role === role && all[i].Accessible.name === name)
                    return all[i]
            }
            return null
        }
        function expectNamed(item, role, name) {
            compare(item.Accessible.role, role, name)
            compare(item.Accessible.name, name)
        }

        function test_buttons() {
            expectNamed(createTemporaryObject(buttonComponent, root), Accessible.Button, "Retry")
            expectNamed(createTemporaryObject(filledComponent, root), Accessible.Button, "Save")
            expectNamed(createTemporaryObject(iconButtonComponent, root), Accessible.Button, "Back")
            expectNamed(createTemporaryObject(delegateComponent, root), Accessible.ListItem, "Living room")
        }

        function test_textFieldsNamedByPlaceholder() {
            const box = createTemporaryObject(textBoxComponent, root)
            expectNamed(box, Accessible.EditableText, "Server address")
            box.text = "http://10.0.0.2:8096"
            compare(box.Accessible.name, "Server address", "the label stays while the field holds text")
            compare(box.Accessible.description, "http://10.0.0.2:8096")
            box.placeholderText = ""
            compare(box.Accessible.name, "http://10.0.0.2:8096", "without a placeholder the text names it")
            // A hidden text is never read out: not as the name, not as the description.
            box.echoMode = TextInput.Password
            box.text = "s3cret"
            verify(box.Accessible.name.indexOf("s3cret") < 0)
            compare(box.Accessible.description, "")
            box.placeholderText = "Password for alice"
            verify(box.Accessible.name.indexOf("s3cret") < 0)
            compare(box.Accessible.description, "")
            const search = createTemporaryObject(searchComponent, root)
            expectNamed(search, Accessible.EditableText, "Search")
            search.forceActiveFocus()
            keyClick(Qt.Key_A)
            verify(withName(search, Accessible.Button, "Clear"), "the clear button has a name")
        }

        function test_toggleSliderSpinBox() {
            const toggle = createTemporaryObject(switchComponent, root)
            expectNamed(toggle, Accessible.CheckBox, "Hardware decoding")
            mouseClick(toggle)
            verify(toggle.Accessible.checked)
            const slider = createTemporaryObject(sliderComponent, root)
            expectNamed(slider, Accessible.Slider, "40")
            const spin = createTemporaryObject(spinComponent, root)
            expectNamed(spin, Accessible.SpinBox, "7")
            verify(withName(spin, Accessible.Button, "Increase"))
            verify(withName(spin, Accessible.Button, "Decrease"))
        }

        function test_captionButtons() {
            const bar = createTemporaryObject(appBarComponent, root)
            for (const name of ["Dark", "Sticky on Top", "Minimize", "Maximize", "Close"])
                verify(withName(bar, Accessible.Button, name), name)
        }

        function test_paneItems() {
            const view = createTemporaryObject(navigationComponent, root)
            for (const name of ["Home", "Favorites", "Settings"])
                verify(withName(view, Accessible.PageTab, name), name)
            verify(withName(view, Accessible.Button, "Close Navigation"), "the pane's toggle")
            mouseClick(withName(view, Accessible.Button, "Close Navigation"))
            verify(withName(view, Accessible.Button, "Open Navigation"))
        }

        function test_dialogButtons() {
            const dialog = createTemporaryObject(dialogComponent, root)
            dialog.open()
            tryCompare(dialog, "opened", true)
            expectNamed(dialog.contentItem, Accessible.Dialog, "Delete server")
            for (const name of ["Later", "Cancel", "Delete"])
                verify(withName(dialog.contentItem, Accessible.Button, name), name)
            dialog.close()
        }

        function test_infoBarClose() {
            const bar = createTemporaryObject(infoBarComponent, root)
            bar.showInfo("Synced", 0)
            tryVerify(function() { return withName(bar, Accessible.Button, "Close") !== null })
        }
    }
}
