#pragma once

#include <QString>

namespace orvan {

// Who a tag write is done for, as the audit trail records it: the operator's touch on an
// object of a page, a script, or a server ("modbus", "tagserver", "mqtt"...). Each thread has
// a current origin; the script manager hands the caller's to the script it runs, so the writes
// of a script that a touch started are the operator's.
struct WriteOrigin
{
    // The origin of operator actions.
    static const char* const Operator;
    // The origin of scripts nobody's touch started (alarm, page, login and event scripts).
    static const char* const Script;

    QString source = QLatin1String(Script);
    QString user;
    QString page;
    QString object;
    // Periodic scripts write on every cycle: their writes are not recorded.
    bool recorded = true;

    static WriteOrigin operatorAction(const QString& user, const QString& page, const QString& object);
    // A server's write for a peer: source names the server ("modbus", "tagserver", "mqtt").
    static WriteOrigin server(const QString& source);

    // The calling thread's origin; a script's when nothing set one.
    static WriteOrigin current();
};

// Makes the origin the thread's current one while it lives.
class WriteOriginScope
{
public:
    explicit WriteOriginScope(const WriteOrigin& origin);
    ~WriteOriginScope();
    WriteOriginScope(const WriteOriginScope&) = delete;
    WriteOriginScope& operator=(const WriteOriginScope&) = delete;

private:
    WriteOrigin previous;
};

} // namespace orvan
