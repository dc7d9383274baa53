import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent
import ZelvoApp

// The subtitle style section inside the player section: every row writes the whole style record
// with its one field replaced. Colours are stored as signed 32-bit ARGB numbers.
SettingsExpander {
    id: section
    required property SettingsView settings
    readonly property var style: settings.values.subtitleStyle

    objectName: "subtitleStyleSection"
    title: S.subtitleStyle
    description: S.subtitleStyleDescription

    readonly property var overrideEntries: [{ value: "no", label: "No" }, { value: "yes", label: "Yes" },
                                            { value: "scale", label: "Scale" }, { value: "force", label: "Force" },
                                            { value: "strip", label: "Strip" }]

    Repeater {
        model: [
            { field: "subFontSize", icon: 0xE245, title: S.subtitleSize, from: 1, to: 100, divisions: 99 },
            { field: "subPos", icon: 0xE011, title: S.subtitlePosition, from: 0, to: 150, divisions: 150 },
            { field: "secondarySubPos", icon: 0xE011, title: S.secondarySubtitlePosition, from: 0, to: 150, divisions: 150 },
            { field: "subBorderSize", icon: 0xE231, title: S.subtitleBorder, from: 0, to: 20, divisions: 20 },
            { field: "subShadowOffset", icon: 0xE9DF, title: S.subtitleShadowOffset, from: 0, to: 20, divisions: 20 }
        ]
        delegate: SliderSettingsItem {
            required property var modelData
            objectName: modelData.field + "Row"
            insetLeft: 80; insetTop: 10; insetBottom: 10
            iconSource: modelData.icon
            title: modelData.title
            from: modelData.from; to: modelData.to; divisions: modelData.divisions; fractionDigits: 0
            value: section.style ? section.style[modelData.field] : 0
            onChangeRequested: (value) => section.settings.setSubtitleStyle(modelData.field, Math.trunc(value))
        }
    }
    SliderSettingsItem {
        objectName: "subScaleRow"
        insetLeft: 80; insetTop: 10; insetBottom: 10
        iconSource: 0xE8FF
        title: S.subtitleScale
        from: 0.1; to: 3.0; divisions: 29; fractionDigits: 1; suffix: "x"
        value: section.style ? section.style.subScale : 1
        onChangeRequested: (value) => section.settings.setSubtitleStyle("subScale", value)
    }
    SwitchSettingsItem {
        objectName: "subBoldRow"
        insetLeft: 80; insetTop: 10; insetBottom: 10
        iconSource: 0xE238
        title: S.bold
        value: section.style ? section.style.subBold === true : false
        onChangeRequested: (value) => section.settings.setSubtitleStyle("subBold", value)
    }
    Repeater {
        model: [
            { field: "subColor", icon: 0xE23C, title: S.subtitleColor },
            { field: "subBorderColor", icon: 0xE22B, title: S.subtitleBorderColor },
            { field: "subShadowColor", icon: 0xE23A, title: S.subtitleShadowColor }
        ]
        delegate: ColorSettingsItem {
            required property var modelData
            objectName: modelData.field + "Row"
            insetLeft: 80; insetTop: 10; insetBottom: 10
            iconSource: modelData.icon
            title: modelData.title
            color: section.settings.colorOf(section.style ? section.style[modelData.field] : 0)
            onTapped: {
                colorDialog.field = modelData.field
                colorDialog.title = modelData.title
                colorDialog.working = color
                colorDialog.open()
            }
        }
    }
    MenuSettingsItem {
        objectName: "subAssOverrideRow"
        insetLeft: 80; insetTop: 10; insetBottom: 10
        title: S.forceOverrideASS
        description: S.forceOverrideASSDescription
        entries: section.overrideEntries
        currentValue: section.style ? section.style.subAssOverride : ""
        onChangeRequested: (value) => section.settings.setSubtitleStyle("subAssOverride", value)
    }
    MenuSettingsItem {
        objectName: "secondarySubAssOverrideRow"
        insetLeft: 80; insetTop: 10; insetBottom: 10
        title: S.secondarySubtitleForceOverrideASS
        description: S.forceOverrideASSDescription
        entries: section.overrideEntries
        currentValue: section.style ? section.style.secondarySubAssOverride : ""
        onChangeRequested: (value) => section.settings.setSubtitleStyle("secondarySubAssOverride", value)
    }
    SimpleSettingsItem {
        objectName: "restoreDefaultRow"
        insetLeft: 80; insetTop: 10; insetBottom: 10
        iconSource: 0xE8B3
        title: S.restoreDefault
        description: S.restoreDefaultDescription
        tappable: true
        onTapped: restoreDialog.open()
    }

    // Colour rows: the picker's working colour is stored only on "Confirm".
    SettingsDialog {
        id: colorDialog
        objectName: "subtitleColorDialog"
        property string field: ""
        property color working: "white"
        dismiss: SettingsDialog.Dismiss.ButtonsOnly
        onPositiveClicked: section.settings.setSubtitleStyle(field, section.settings.storedColor(working))
        body: Component {
            FluColorPicker {
                objectName: "subtitleColorPicker"
                color: colorDialog.working
                onColorEdited: (value) => colorDialog.working = value
            }
        }
    }
    SettingsDialog {
        id: restoreDialog
        objectName: "restoreDefaultDialog"
        title: S.restoreDefault
        message: S.restoreDefaultSubtitleStyle
        onPositiveClicked: section.settings.restoreDefaultSubtitleStyle()
    }
}
