/*
 * Keeps one current write origin per thread, which WriteOriginScope swaps in for its lifetime and
 * WriteOrigin::current copies out.
 */
#include "security/WriteOrigin.h"

namespace orvan {

const char* const WriteOrigin::Operator = "operator";
const char* const WriteOrigin::Script = "script";

namespace {

// Each thread starts with a default origin, whose source is Script.
WriteOrigin& threadOrigin()
{
    thread_local WriteOrigin origin;
    return origin;
}

} // namespace

WriteOrigin WriteOrigin::operatorAction(const QString& user, const QString& page, const QString& object)
{
    WriteOrigin origin;
    origin.source = QLatin1String(Operator);
    origin.user = user;
    origin.page = page;
    origin.object = object;
    return origin;
}

WriteOrigin WriteOrigin::server(const QString& source)
{
    WriteOrigin origin;
    origin.source = source;
    return origin;
}

WriteOrigin WriteOrigin::current()
{
    return threadOrigin();
}

WriteOriginScope::WriteOriginScope(const WriteOrigin& origin)
    : previous(threadOrigin())
{
    threadOrigin() = origin;
}

// Puts back what was current before, so nested scopes must end in reverse order, on the thread
// that made them.
WriteOriginScope::~WriteOriginScope()
{
    threadOrigin() = previous;
}

} // namespace orvan
