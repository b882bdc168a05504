#pragma once

#include "devices/ClientDevice.h"
#include "devices/ConnectionGuard.h"

#include <QHostAddress>
#include <QPointer>

#include <functional>

namespace orvan {

// A server the panel offers to other masters ("modbustcpserver", "modbusrtuslave",
// "gpcommserver"): it serves the tags bound to its addresses. It is registered like every
// device, so the server parsers find it with IODeviceManager::getDevice(name, "").
// A network server lives on the thread of its device, but its listener and its clients' sessions
// live on the server thread (ServerThread): they read tags through their thread-safe samples and
// hand writes to the tags' own thread.
class ServerDevice : public ClientDevice
{
    Q_OBJECT

public:
    ServerDevice(const QString& deviceType, const IODeviceConfiguration& configuration,
                 QObject* parent = nullptr);
    ~ServerDevice() override;

    bool isServer() const override { return true; }

    // Before start(): the address a network server listens on (the loopback address unless
    // told), the peers it lets in (none given: any that reach that address), and its limits.
    void setListenAddress(const QHostAddress& address) { listenAddress = address; }
    QHostAddress getListenAddress() const { return listenAddress; }
    void setAllowedPeers(const QList<ConnectionGuard::Subnet>& subnets) { allowedPeers = subnets; }
    QList<ConnectionGuard::Subnet> getAllowedPeers() const { return allowedPeers; }
    void setConnectionLimits(const ConnectionLimits& limits) { connectionLimits = limits; }
    ConnectionLimits getConnectionLimits() const { return connectionLimits; }

    // The clients connected now.
    int sessionCount() const;

    static bool isServerType(const QString& deviceType);

protected:
    // Starts serving: `open` runs on the server thread with the object that holds this server's
    // listener and sessions there, and returns whether it listens. False when it serves already.
    bool startServing(const std::function<bool(QObject* host)>& open);
    // Ends every session and the listener, on the server thread; nothing when not serving.
    void stopServing();
    bool isServing() const { return host != nullptr; }
    // Runs the function on the server thread and waits for it, when serving.
    void onServerThread(const std::function<void()>& function) const;

    // On the server thread:
    // A guard for a new listener, with this server's allow list and limits.
    ConnectionGuard* newGuard(QObject* parent) const;
    // Keeps the session of a client until it emits finished().
    template<typename Session>
    void adoptSession(Session* session)
    {
        session->setParent(host);
        sessions.append(session);
        connect(session, &Session::finished, host, [this, session] {
            sessions.removeAll(session);
            session->deleteLater();
        });
    }
    QList<QObject*> openSessions() const;
    void closeSessions();

private:
    QObject* host = nullptr; // on the server thread, while serving
    QList<QPointer<QObject>> sessions;
    QHostAddress listenAddress = QHostAddress::LocalHost;
    QList<ConnectionGuard::Subnet> allowedPeers;
    ConnectionLimits connectionLimits;
};

} // namespace orvan
