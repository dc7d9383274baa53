<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Sample</name>
    <message>
        <source>settings</source>
        <translation>设置</translation>
    </message>
</context>
</TS>
