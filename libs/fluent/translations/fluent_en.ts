<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>FluAppBar</name>
    <message>
        <location filename="../qml/FluAppBar.qml" line="18"/>
        <source>Dark</source>
        <translation>Dark</translation>
    </message>
    <message>
        <location filename="../qml/FluAppBar.qml" line="19"/>
        <source>Light</source>
        <translation>Light</translation>
    </message>
    <message>
        <location filename="../qml/FluAppBar.qml" line="20"/>
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <location filename="../qml/FluAppBar.qml" line="21"/>
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
    <message>
        <location filename="../qml/FluAppBar.qml" line="22"/>
        <source>Maximize</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <location filename="../qml/FluAppBar.qml" line="23"/>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <location filename="../qml/FluAppBar.qml" line="24"/>
        <source>Sticky on Top</source>
        <translation>Sticky on Top</translation>
    </message>
    <message>
        <location filename="../qml/FluAppBar.qml" line="25"/>
        <source>Sticky on Top cancelled</source>
        <translation>Sticky on Top cancelled</translation>
    </message>
</context>
<context>
    <name>FluColorPicker</name>
    <message>
        <location filename="../qml/FluColorPicker.qml" line="15"/>
        <source>Red</source>
        <translation>Red</translation>
    </message>
    <message>
        <location filename="../qml/FluColorPicker.qml" line="16"/>
        <source>Green</source>
        <translation>Green</translation>
    </message>
    <message>
        <location filename="../qml/FluColorPicker.qml" line="17"/>
        <source>Blue</source>
        <translation>Blue</translation>
    </message>
    <message>
        <location filename="../qml/FluColorPicker.qml" line="18"/>
        <source>Alpha</source>
        <translation>Alpha</translation>
    </message>
    <message>
        <location filename="../qml/FluColorPicker.qml" line="19"/>
        <source>Hex</source>
        <translation>Hex</translation>
    </message>
    <message>
        <location filename="../qml/FluColorPicker.qml" line="20"/>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <location filename="../qml/FluColorPicker.qml" line="21"/>
        <source>Value</source>
        <translation>Value</translation>
    </message>
    <message>
        <location filename="../qml/FluColorPicker.qml" line="22"/>
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
</context>
<context>
    <name>FluContentDialog</name>
    <message>
        <location filename="../qml/FluContentDialog.qml" line="17"/>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <location filename="../qml/FluContentDialog.qml" line="18"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../qml/FluContentDialog.qml" line="19"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>FluDragHandle</name>
    <message>
        <location filename="../qml/FluDragHandle.qml" line="17"/>
        <source>Drag to reorder</source>
        <translation>Drag to reorder</translation>
    </message>
</context>
<context>
    <name>FluInfoBar</name>
    <message>
        <location filename="../qml/FluInfoBar.qml" line="21"/>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <location filename="../qml/FluInfoBar.qml" line="22"/>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
</context>
<context>
    <name>FluNavigationView</name>
    <message>
        <location filename="../qml/FluNavigationView.qml" line="28"/>
        <source>Open Navigation</source>
        <translation>Open Navigation</translation>
    </message>
    <message>
        <location filename="../qml/FluNavigationView.qml" line="29"/>
        <source>Close Navigation</source>
        <translation>Close Navigation</translation>
    </message>
</context>
<context>
    <name>FluSpinBox</name>
    <message>
        <location filename="../qml/FluSpinBox.qml" line="10"/>
        <source>Increase</source>
        <translation>Increase</translation>
    </message>
    <message>
        <location filename="../qml/FluSpinBox.qml" line="11"/>
        <source>Decrease</source>
        <translation>Decrease</translation>
    </message>
</context>
<context>
    <name>FluTextBox</name>
    <message>
        <location filename="../qml/FluTextBox.qml" line="19"/>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
</context>
</TS>
