#pragma once

#include <QObject>

#include <atomic>

namespace orvan {

// The panel's buzzer, offered to the templates as "Buzzer". This panel has no sounder: a
// beep while enabled is counted and signalled instead.
class BuzzerHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnable NOTIFY enabledChanged)

public:
    static BuzzerHandler* instance();

    void setEnable(bool enable);
    bool isEnabled() const { return enabled.load(); }
    // The beeps sounded while enabled.
    int beepCount() const { return beeps.load(); }

public slots:
    void beep();
    // The name the templates call.
    void buzz() { beep(); }

signals:
    void enabledChanged(bool enabled);
    void beeped();

private:
    BuzzerHandler() = default;

    std::atomic<bool> enabled { false };
    std::atomic<int> beeps { 0 };
};

} // namespace orvan
