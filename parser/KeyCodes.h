#pragma once

#include <QHash>
#include <QString>

namespace orvan {

// The Qt key codes of the key names that key inputs of the page files send.
const QHash<QString, int>& keyCodesByName();

} // namespace orvan
