/*
 * Counts and signals beeps while enabled, through one shared handler.
 */
#include "buzzer/BuzzerHandler.h"

namespace orvan {

BuzzerHandler* BuzzerHandler::instance()
{
    static BuzzerHandler handler;
    return &handler;
}

void BuzzerHandler::setEnable(bool enable)
{
    // One atomic step, so racing calls with equal values signal once.
    if (enabled.exchange(enable) != enable)
        emit enabledChanged(enable);
}

void BuzzerHandler::beep()
{
    if (!enabled.load())
        return;
    ++beeps;
    emit beeped();
}

} // namespace orvan
