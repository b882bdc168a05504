#pragma once

#include "tags/Tag.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

class QObject;

namespace orvan {

// The writes a client of one of the panel's servers (or of its broker bridge) asks for in one
// request. Each goes to its tag on the tag's own thread, as a write from outside the panel,
// and is recorded in the audit trail for the source once the device has confirmed it.
class ServedWrites
{
public:
    struct Write
    {
        Tag* tag = nullptr;
        QVariant value;
    };
    using Finished = std::function<void(const QVector<Tag::WriteResult>&)>;

    // Once every write has ended, `finished` runs on the calling thread, which `context` lives
    // on, with the results in the order of the writes, unless the context has been deleted by
    // then.
    static void submit(const QVector<Write>& writes, const QString& source, QObject* context,
                       const Finished& finished);
};

} // namespace orvan
