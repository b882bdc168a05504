#pragma once

#include <QLoggingCategory>

namespace orvan {

// Shared categories of the runtime: schema validation and page registration log here.
const QLoggingCategory& parser();
const QLoggingCategory& gui();
// What the storage layer says about its media and databases.
const QLoggingCategory& storage();
// What the panel's servers say about the peers they refuse or drop.
const QLoggingCategory& servers();
// The panel's MQTT connection: the broker, what it refuses, writes it asks for.
const QLoggingCategory& mqtt();

} // namespace orvan
