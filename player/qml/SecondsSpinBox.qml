import QtQuick
import Zelvo.Fluent

// An editable spin box whose value counts tenths of a second, shown in seconds with one decimal and
// "s" (-15 reads -1.5s). Typed text is read as seconds; the value stays inside the range.
FluSpinBox {
    id: control

    from: -36000
    to: 36000
    stepSize: 1
    editable: true
    validator: RegularExpressionValidator { regularExpression: /^-?\d*(\.\d?)?s?$/ }
    textFromValue: function(value, locale) { return (value / 10).toFixed(1) + "s" }
    valueFromText: function(text, locale) {
        const number = Number(text.replace("s", ""))
        if (!isFinite(number))
            return control.value
        return Math.max(control.from, Math.min(control.to, Math.round(number * 10)))
    }
}
