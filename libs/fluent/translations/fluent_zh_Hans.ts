<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>FluAppBar</name>
    <message>
        <location filename="../qml/FluAppBar.qml" line="18"/>
        <source>Dark</source>
        <translation>深色</translation>
    </message>
    <message>
        <location filename="../qml/FluAppBar.qml" line="19"/>
        <source>Light</source>
        <translation>浅色</translation>
    </message>
    <message>
        <location filename="../qml/FluAppBar.qml" line="20"/>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <location filename="../qml/FluAppBar.qml" line="21"/>
        <source>Restore</source>
        <translation>还原</translation>
    </message>
    <message>
        <location filename="../qml/FluAppBar.qml" line="22"/>
        <source>Maximize</source>
        <translation>最大化</translation>
    </message>
    <message>
        <location filename="../qml/FluAppBar.qml" line="23"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location filename="../qml/FluAppBar.qml" line="24"/>
        <source>Sticky on Top</source>
        <translation>置顶</translation>
    </message>
    <message>
        <location filename="../qml/FluAppBar.qml" line="25"/>
        <source>Sticky on Top cancelled</source>
        <translation>已取消置顶</translation>
    </message>
</context>
<context>
    <name>FluColorPicker</name>
    <message>
        <location filename="../qml/FluColorPicker.qml" line="15"/>
        <source>Red</source>
        <translation>红</translation>
    </message>
    <message>
        <location filename="../qml/FluColorPicker.qml" line="16"/>
        <source>Green</source>
        <translation>绿</translation>
    </message>
    <message>
        <location filename="../qml/FluColorPicker.qml" line="17"/>
        <source>Blue</source>
        <translation>蓝</translation>
    </message>
    <message>
        <location filename="../qml/FluColorPicker.qml" line="18"/>
        <source>Alpha</source>
        <translation>透明度</translation>
    </message>
    <message>
        <location filename="../qml/FluColorPicker.qml" line="19"/>
        <source>Hex</source>
        <translation>十六进制</translation>
    </message>
    <message>
        <location filename="../qml/FluColorPicker.qml" line="20"/>
        <source>Hue</source>
        <translation>色相</translation>
    </message>
    <message>
        <location filename="../qml/FluColorPicker.qml" line="21"/>
        <source>Value</source>
        <translation>明度</translation>
    </message>
    <message>
        <location filename="../qml/FluColorPicker.qml" line="22"/>
        <source>Saturation</source>
        <translation>饱和度</translation>
    </message>
</context>
<context>
    <name>FluContentDialog</name>
    <message>
        <location filename="../qml/FluContentDialog.qml" line="17"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location filename="../qml/FluContentDialog.qml" line="18"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location filename="../qml/FluContentDialog.qml" line="19"/>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>FluDragHandle</name>
    <message>
        <location filename="../qml/FluDragHandle.qml" line="17"/>
        <source>Drag to reorder</source>
        <translation>拖动以调整顺序</translation>
    </message>
</context>
<context>
    <name>FluInfoBar</name>
    <message>
        <location filename="../qml/FluInfoBar.qml" line="21"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location filename="../qml/FluInfoBar.qml" line="22"/>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
</context>
<context>
    <name>FluNavigationView</name>
    <message>
        <location filename="../qml/FluNavigationView.qml" line="28"/>
        <source>Open Navigation</source>
        <translation>打开导航</translation>
    </message>
    <message>
        <location filename="../qml/FluNavigationView.qml" line="29"/>
        <source>Close Navigation</source>
        <translation>关闭导航</translation>
    </message>
</context>
<context>
    <name>FluSpinBox</name>
    <message>
        <location filename="../qml/FluSpinBox.qml" line="10"/>
        <source>Increase</source>
        <translation>增加</translation>
    </message>
    <message>
        <location filename="../qml/FluSpinBox.qml" line="11"/>
        <source>Decrease</source>
        <translation>减少</translation>
    </message>
</context>
<context>
    <name>FluTextBox</name>
    <message>
        <location filename="../qml/FluTextBox.qml" line="19"/>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
</context>
</TS>
