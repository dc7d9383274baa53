import QtQuick
import Zelvo.Fluent
import ZelvoApp

// The interactive section: the seek steps of the arrow keys and the speed while the right arrow key
// is held.
SettingsExpander {
    id: section
    required property SettingsView settings

    objectName: "interactiveSection"
    iconSource: 0xE913
    title: S.interactive
    description: S.interactiveDescription

    SliderSettingsItem {
        objectName: "fastForwardRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.fastForwardDuration
        description: S.fastForwardDurationDescription
        divisions: 25; fractionDigits: 0; suffix: "s"
        from: section.settings.values.fastForwardDurationRange.minimum; to: section.settings.values.fastForwardDurationRange.maximum
        value: section.settings.values.fastForwardDuration
        onChangeRequested: section.settings.values.setFastForwardDuration(Math.trunc(requested))
    }
    SliderSettingsItem {
        objectName: "fastRewindRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.fastRewindDuration
        description: S.fastRewindDurationDescription
        divisions: 25; fractionDigits: 0; suffix: "s"
        from: section.settings.values.fastRewindDurationRange.minimum; to: section.settings.values.fastRewindDurationRange.maximum
        value: section.settings.values.fastRewindDuration
        onChangeRequested: section.settings.values.setFastRewindDuration(Math.trunc(requested))
    }
    SliderSettingsItem {
        objectName: "speedUpRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.speedUpFactor
        description: S.speedUpFactorDescription
        divisions: 79; fractionDigits: 1; suffix: "x"
        from: section.settings.values.speedUpFactorRange.minimum; to: section.settings.values.speedUpFactorRange.maximum
        value: section.settings.values.speedUpFactor
        onChangeRequested: section.settings.values.setSpeedUpFactor(requested)
    }
}
