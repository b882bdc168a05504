<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>EntryDialog</name>
    <message>
        <location filename="../runtime/gui/input/Keypad.cpp" line="45"/>
        <source>%1 to %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <location filename="../runtime/gui/input/Keypad.cpp" line="58"/>
        <source>Enter a value from %1 to %2</source>
        <translation>Enter a value from %1 to %2</translation>
    </message>
    <message>
        <location filename="../runtime/gui/input/Keypad.cpp" line="59"/>
        <source>Enter a number</source>
        <translation>Enter a number</translation>
    </message>
    <message numerus="yes">
        <location filename="../runtime/gui/input/AbstractKeyboard.cpp" line="123"/>
        <source>Enter at most %n characters</source>
        <translation>
            <numerusform>Enter at most %n character</numerusform>
            <numerusform>Enter at most %n characters</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Keyboard</name>
    <message>
        <location filename="../qml/component/Keyboard.qml" line="32"/>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <location filename="../qml/component/Keyboard.qml" line="40"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>KeyboardKeys</name>
    <message>
        <location filename="../qml/component/KeyboardKeys.qml" line="98"/>
        <source>CAPS</source>
        <translation>CAPS</translation>
    </message>
    <message>
        <location filename="../qml/component/KeyboardKeys.qml" line="98"/>
        <source>Shift</source>
        <translation>Shift</translation>
    </message>
    <message>
        <location filename="../qml/component/KeyboardKeys.qml" line="132"/>
        <source>Space</source>
        <translation>Space</translation>
    </message>
    <message>
        <location filename="../qml/component/KeyboardKeys.qml" line="147"/>
        <source>Enter</source>
        <translation>Enter</translation>
    </message>
</context>
<context>
    <name>Keypad</name>
    <message>
        <location filename="../qml/component/Keypad.qml" line="24"/>
        <source>Range: %1</source>
        <translation>Range: %1</translation>
    </message>
    <message>
        <location filename="../qml/component/Keypad.qml" line="81"/>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <location filename="../qml/component/Keypad.qml" line="81"/>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../qml/component/Keypad.qml" line="91"/>
        <source>Enter</source>
        <translation>Enter</translation>
    </message>
</context>
</TS>
