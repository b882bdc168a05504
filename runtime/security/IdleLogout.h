#pragma once

#include <QObject>
#include <QTimer>

namespace orvan {

class SecurityManager;

// Logs the user out after a time without touches or keys. It watches the input events of the
// object it is installed on (the panel window) and runs only while somebody is logged in.
class IdleLogout : public QObject
{
    Q_OBJECT

public:
    // Ten minutes, as panels usually do.
    static constexpr int DefaultSeconds = 600;

    explicit IdleLogout(SecurityManager* security, QObject* parent = nullptr);

    // 0 or less: never.
    void setTimeoutSeconds(int seconds);
    int timeoutSeconds() const { return seconds; }
    // Whether a logout is due once the time passes.
    bool isRunning() const { return timer.isActive(); }

    // Installs the watcher on the target's events (a window or the application).
    void watch(QObject* target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restart();

    SecurityManager* security;
    QTimer timer;
    int seconds = DefaultSeconds;
};

} // namespace orvan
