#pragma once

#include <QString>

class QObject;

namespace orvan {

// The text a key of the key table types: its character for digits, letters, space and the
// arithmetic keys, nothing for keys that only move or edit (arrows, Backspace, F1...).
QString keyText(int key);

// Posts a press and a release of the key, with its text, to the receiver (the panel window),
// so that a focused field types the character as from a physical keyboard.
void postKeyPress(QObject* receiver, int key);

} // namespace orvan
