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
        from: 5; to: 30; divisions: 25; fractionDigits: 0; suffix: "s"
        value: section.settings.values.fastForwardDuration
        onChangeRequested: section.settings.values.setFastForwardDuration(Math.trunc(requested))
    }
    SliderSettingsItem {
        objectName: "fastRewindRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.fastRewindDuration
        description: S.fastRewindDurationDescription
        from: 5; to: 30; divisions: 25; fractionDigits: 0; suffix: "s"
        value: section.settings.values.fastRewindDuration
        onChangeRequested: section.settings.values.setFastRewindDuration(Math.trunc(requested))
    }
    SliderSettingsItem {
        objectName: "speedUpRow"
        insetLeft: 48; insetTop: 10; insetBottom: 10
        title: S.speedUpFactor
        description: S.speedUpFactorDescription
        from: 0.1; to: 8.0; divisions: 79; fractionDigits: 1; suffix: "x"
        value: section.settings.values.speedUpFactor
        onChangeRequested: section.settings.values.setSpeedUpFactor(requested)
    }
}
