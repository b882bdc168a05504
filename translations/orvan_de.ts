<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>EntryDialog</name>
    <message>
        <location filename="../runtime/gui/input/Keypad.cpp" line="45"/>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <location filename="../runtime/gui/input/Keypad.cpp" line="58"/>
        <source>Enter a value from %1 to %2</source>
        <translation>Geben Sie einen Wert von %1 bis %2 ein</translation>
    </message>
    <message>
        <location filename="../runtime/gui/input/Keypad.cpp" line="59"/>
        <source>Enter a number</source>
        <translation>Geben Sie eine Zahl ein</translation>
    </message>
    <message numerus="yes">
        <location filename="../runtime/gui/input/AbstractKeyboard.cpp" line="123"/>
        <source>Enter at most %n characters</source>
        <translation>
            <numerusform>Geben Sie höchstens %n Zeichen ein</numerusform>
            <numerusform>Geben Sie höchstens %n Zeichen ein</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Keyboard</name>
    <message>
        <location filename="../qml/component/Keyboard.qml" line="32"/>
        <source>Clear</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location filename="../qml/component/Keyboard.qml" line="40"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>KeyboardKeys</name>
    <message>
        <location filename="../qml/component/KeyboardKeys.qml" line="98"/>
        <source>CAPS</source>
        <translation>FEST</translation>
    </message>
    <message>
        <location filename="../qml/component/KeyboardKeys.qml" line="98"/>
        <source>Shift</source>
        <translation>Umschalt</translation>
    </message>
    <message>
        <location filename="../qml/component/KeyboardKeys.qml" line="132"/>
        <source>Space</source>
        <translation>Leertaste</translation>
    </message>
    <message>
        <location filename="../qml/component/KeyboardKeys.qml" line="147"/>
        <source>Enter</source>
        <translation>Eingabe</translation>
    </message>
</context>
<context>
    <name>Keypad</name>
    <message>
        <location filename="../qml/component/Keypad.qml" line="24"/>
        <source>Range: %1</source>
        <translation>Bereich: %1</translation>
    </message>
    <message>
        <location filename="../qml/component/Keypad.qml" line="81"/>
        <source>Clear</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location filename="../qml/component/Keypad.qml" line="81"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location filename="../qml/component/Keypad.qml" line="91"/>
        <source>Enter</source>
        <translation>Eingabe</translation>
    </message>
</context>
</TS>
