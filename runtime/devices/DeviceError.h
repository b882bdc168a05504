#pragma once

namespace orvan {

// The codes of IODevice::errorCode(); docs/device-error-codes.md describes each.
namespace DeviceError {
enum Code : int {
    None = 0,
    NotConnected = 1,       // started, no connection yet
    ConnectFailed = 2,      // the connection or the serial port could not be opened
    ConnectionLost = 3,     // an open connection was closed or broke
    Timeout = 4,            // a request got no answer within the wait time
    ExceptionResponse = 5,  // the device refused a request with a Modbus exception
    MalformedResponse = 6,  // an answer that does not fit its request was dropped
    Configuration = 7,      // the device's parameters cannot be used
    ListenFailed = 8,       // a server could not take its port
};
}

} // namespace orvan
