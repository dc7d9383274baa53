import QtQuick
import QtQuick.Layouts
import Zelvo.Fluent
import ZelvoApp

// Its components are made by Loaders, which refuse components bound to their file (Qt 6.4), so
// the file is not bound and names of the file read inside them are not checked.
// qmllint disable unqualified

// The subtitle style section inside the player section: every row writes the whole style record
// with its one field replaced. Colours are stored as signed 32-bit ARGB numbers.
SettingsExpander {
    id: section
    required property SettingsView settings
    readonly property SubtitleStyleValues style: settings.values.subtitleStyle

    objectName: "subtitleStyleSection"
    title: S.subtitleStyle
    description: S.subtitleStyleDescription

    readonly property var overrideEntries: [{ value: "no", label: "No" }, { value: "yes", label: "Yes" },
                                            { value: "scale", label: "Scale" }, { value: "force", label: "Force" },
                                            { value: "strip", label: "Strip" }]

    SliderSettingsItem {
        objectName: "subFontSizeRow"
        insetLeft: 80; insetTop: 10; insetBottom: 10
        iconSource: 0xE245
        title: S.subtitleSize
        divisions: 99; fractionDigits: 0
        from: section.style.subFontSizeRange.minimum; to: section.style.subFontSizeRange.maximum
        value: section.style.subFontSize
        onChangeRequested: section.style.setSubFontSize(Math.trunc(requested))
    }
    SliderSettingsItem {
        objectName: "subPosRow"
        insetLeft: 80; insetTop: 10; insetBottom: 10
        iconSource: 0xE011
        title: S.subtitlePosition
        divisions: 150; fractionDigits: 0
        from: section.style.subPosRange.minimum; to: section.style.subPosRange.maximum
        value: section.style.subPos
        onChangeRequested: section.style.setSubPos(Math.trunc(requested))
    }
    SliderSettingsItem {
        objectName: "secondarySubPosRow"
        insetLeft: 80; insetTop: 10; insetBottom: 10
        iconSource: 0xE011
        title: S.secondarySubtitlePosition
        divisions: 150; fractionDigits: 0
        from: section.style.secondarySubPosRange.minimum; to: section.style.secondarySubPosRange.maximum
        value: section.style.secondarySubPos
        onChangeRequested: section.style.setSecondarySubPos(Math.trunc(requested))
    }
    SliderSettingsItem {
        objectName: "subBorderSizeRow"
        insetLeft: 80; insetTop: 10; insetBottom: 10
        iconSource: 0xE231
        title: S.subtitleBorder
        divisions: 20; fractionDigits: 0
        from: section.style.subBorderSizeRange.minimum; to: section.style.subBorderSizeRange.maximum
        value: section.style.subBorderSize
        onChangeRequested: section.style.setSubBorderSize(Math.trunc(requested))
    }
    SliderSettingsItem {
        objectName: "subShadowOffsetRow"
        insetLeft: 80; insetTop: 10; insetBottom: 10
        iconSource: 0xE9DF
        title: S.subtitleShadowOffset
        divisions: 20; fractionDigits: 0
        from: section.style.subShadowOffsetRange.minimum; to: section.style.subShadowOffsetRange.maximum
        value: section.style.subShadowOffset
        onChangeRequested: section.style.setSubShadowOffset(Math.trunc(requested))
    }
    SliderSettingsItem {
        objectName: "subScaleRow"
        insetLeft: 80; insetTop: 10; insetBottom: 10
        iconSource: 0xE8FF
        title: S.subtitleScale
        divisions: 29; fractionDigits: 1; suffix: "x"
        from: section.style.subScaleRange.minimum; to: section.style.subScaleRange.maximum
        value: section.style.subScale
        onChangeRequested: section.style.setSubScale(requested)
    }
    SwitchSettingsItem {
        objectName: "subBoldRow"
        insetLeft: 80; insetTop: 10; insetBottom: 10
        iconSource: 0xE238
        title: S.bold
        value: section.style.subBold
        onChangeRequested: section.style.setSubBold(requested)
    }
    ColorSettingsItem {
        id: subColorRow
        objectName: "subColorRow"
        insetLeft: 80; insetTop: 10; insetBottom: 10
        iconSource: 0xE23C
        title: S.subtitleColor
        color: section.settings.colorOf(section.style.subColor)
        onTapped: colorDialog.edit(subColorRow)
    }
    ColorSettingsItem {
        id: subBorderColorRow
        objectName: "subBorderColorRow"
        insetLeft: 80; insetTop: 10; insetBottom: 10
        iconSource: 0xE22B
        title: S.subtitleBorderColor
        color: section.settings.colorOf(section.style.subBorderColor)
        onTapped: colorDialog.edit(subBorderColorRow)
    }
    ColorSettingsItem {
        id: subShadowColorRow
        objectName: "subShadowColorRow"
        insetLeft: 80; insetTop: 10; insetBottom: 10
        iconSource: 0xE23A
        title: S.subtitleShadowColor
        color: section.settings.colorOf(section.style.subShadowColor)
        onTapped: colorDialog.edit(subShadowColorRow)
    }
    MenuSettingsItem {
        objectName: "subAssOverrideRow"
        insetLeft: 80; insetTop: 10; insetBottom: 10
        title: S.forceOverrideASS
        description: S.forceOverrideASSDescription
        entries: section.overrideEntries
        currentValue: section.style.subAssOverride
        onChangeRequested: section.style.setSubAssOverride(requested)
    }
    MenuSettingsItem {
        objectName: "secondarySubAssOverrideRow"
        insetLeft: 80; insetTop: 10; insetBottom: 10
        title: S.secondarySubtitleForceOverrideASS
        description: S.forceOverrideASSDescription
        entries: section.overrideEntries
        currentValue: section.style.secondarySubAssOverride
        onChangeRequested: section.style.setSecondarySubAssOverride(requested)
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
        property ColorSettingsItem row: null
        property color working: "white"
        function edit(colorRow) {
            row = colorRow
            title = colorRow.title
            working = colorRow.color
            open()
        }
        // Stores the working colour in the field of the row that opened the dialog.
        function store() {
            const stored = section.settings.storedColor(working)
            if (row === subColorRow)
                section.style.setSubColor(stored)
            else if (row === subBorderColorRow)
                section.style.setSubBorderColor(stored)
            else if (row === subShadowColorRow)
                section.style.setSubShadowColor(stored)
        }
        dismiss: SettingsDialog.Dismiss.ButtonsOnly
        onPositiveClicked: store()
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
