#pragma once

#include <QElapsedTimer>

namespace orvan {

// A budget of events per second for one peer: full at the start, refilled at the rate, and
// never holding more than one second's worth.
class RateBucket
{
public:
    explicit RateBucket(double perSecond);

    // Takes one event from the budget; false, taking nothing, when it is spent.
    bool take();
    // Whether an event is allowed now, without taking it.
    bool available();
    // Takes `count` events at once, which may run the budget into debt; later events wait
    // until it is paid off.
    void spend(double count);
    // Milliseconds until the next event is allowed; 0 when it is now.
    int waitMs() const;

private:
    void refill();

    const double perSecond;
    double allowance;
    QElapsedTimer clock;
};

} // namespace orvan
