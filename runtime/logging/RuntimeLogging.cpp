/*
 * Defines the shared logging categories; Qt's filter rules select them by these names.
 */
#include "logging/RuntimeLogging.h"

namespace orvan {

Q_LOGGING_CATEGORY(parser, "orvan.parser")
Q_LOGGING_CATEGORY(gui, "orvan.gui")
Q_LOGGING_CATEGORY(storage, "orvan.storage")
Q_LOGGING_CATEGORY(servers, "orvan.servers")
Q_LOGGING_CATEGORY(mqtt, "orvan.mqtt")

} // namespace orvan
