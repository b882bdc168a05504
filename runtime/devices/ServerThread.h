#pragma once

#include <functional>

class QThread;

namespace orvan {

// The one thread on which every server of the panel serves its clients, so that a busy client
// keeps neither the GUI thread nor the polling of the devices from their work. The first
// server to start starts it, and it ends when the last one has stopped.
class ServerThread
{
public:
    // A share of the thread, taken when a server starts and given back when it stops.
    static void acquire();
    static void release();

    // Runs the function on the server thread and waits for it to return (at once when called
    // on that thread). Only between acquire() and release().
    static void run(const std::function<void()>& function);
};

} // namespace orvan
