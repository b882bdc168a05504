#pragma once

#include "devices/ClientDevice.h"
#include "devices/modbus/ModbusAddress.h"
#include "devices/modbus/ModbusLink.h"
#include "devices/modbus/ModbusPollPlan.h"
#include "devices/modbus/ModbusValueCodec.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <atomic>

class QModbusReply;

namespace orvan {


// A Modbus station the panel reads and writes: "modbustcp" (one station per connection) or
// one station of a "modbusrtu" serial line. Once started it polls the tags that anything
// subscribes to, every poll period, in as few requests as ModbusPollPlan allows, and sends
// writes from the panel at once; a tag shows the value the device read or confirmed. While
// the device does not answer, its tags' quality is Bad; a tag no longer polled, or polled by
// a stopped device, keeps its last value as Stale. Everything runs on the device's
// thread through the event loop; nothing waits.
class ModbusClientDevice : public ClientDevice
{
    Q_OBJECT

public:
    struct Statistics
    {
        quint64 requests = 0;  // read and write requests sent
        quint64 cycles = 0;    // poll cycles finished
        quint64 lastCycleRequests = 0; // requests the last finished cycle sent
        quint64 timeouts = 0;
        quint64 exceptions = 0;
        quint64 malformed = 0; // answers dropped because they do not fit their request
    };

    ModbusClientDevice(const QString& deviceType, const IODeviceConfiguration& configuration,
                       int unitId, const ModbusByteOrder& order, QObject* parent = nullptr);
    ~ModbusClientDevice() override;

    static bool isClientType(const QString& deviceType);
    // The device of a configuration: for "modbustcp" the station; for "modbusrtu" the
    // serial line, which speaks for its first station and holds one device per station
    // ("Name.station"), all on one serial connection.
    static ModbusClientDevice* createDevice(const QString& deviceType,
                                            const IODeviceConfiguration& configuration);
    ClientDevice* deviceForStation(const QString& station) override;
    // The devices of a serial line's stations, in the order of the line; each has its own
    // status, and the line's is the highest code of its own and theirs.
    QList<ClientDevice*> getStationDevices() const override;

    bool attachTag(Tag* tag) override;
    void detachTag(Tag* tag) override;
    bool writeValue(Tag* tag, const QVariant& value, const Tag::WriteDone& done) override;
    void start() override;
    void stop() override;

    int getUnitId() const { return unitId; }
    ModbusByteOrder getByteOrder() const { return order; }
    // Milliseconds from the start of one poll cycle to the start of the next ("PollPeriod",
    // 200 by default); 0 polls again as soon as a cycle ends.
    int getPollPeriod() const { return pollPeriod; }
    void setPollPeriod(int milliseconds);
    Statistics getStatistics() const { return statistics; }
    ModbusLink* getLink() const { return link; }

signals:
    void cycleFinished();

private:
    struct Point
    {
        Tag* tag = nullptr; // null once detached
        ModbusAddress address;
        int count = 1;
    };

    void shareLink(ModbusLink* link); // the first device of a link owns it
    void setOwnCode(int code);
    void publishCode();
    void onConnectedChanged(bool connected);
    void onLinkErrorCode(int code);
    void poll();
    void scheduleNextCycle();
    void replan(const QVector<int>& polled);
    void sendRead(int request);
    void finishRead(int request, QModbusReply* reply);
    void applyRead(const ModbusPollPlan::Request& request, const QVector<quint16>& values);
    void failRead(const ModbusPollPlan::Request& request, int code);
    void endCycle();
    void abandonCycle();
    void sendWrite(Tag* tag, const QVariant& value, const Tag::WriteDone& done);
    void writeBit(Tag* tag, int address, int bit, bool on, const Tag::WriteDone& done);
    void finishWrite(Tag* tag, QModbusReply* reply, const QVariant& confirmed, const Tag::WriteDone& done);
    void failWrite(Tag* tag, const QString& reason, const QString& detail, const Tag::WriteDone& done);
    int failureOf(const QModbusReply* reply);
    void invalidateTags();
    static void markStale(Tag* tag);

    const int unitId;
    const ModbusByteOrder order;
    QPointer<ModbusLink> link;
    int pollPeriod = 200;
    std::atomic<bool> running { false };

    QHash<QString, ModbusClientDevice*> stationDevices; // children of a serial line
    QList<ModbusClientDevice*> stationOrder;
    int ownCode = 0;
    QVector<Point> points;
    QHash<Tag*, int> pointOfTag;
    QVector<int> plannedPoints;             // the points polled, in span order of the plan
    QVector<ModbusPollPlan::Request> requests;
    int repliesAwaited = 0;
    quint64 cycleGeneration = 0;            // replies of an abandoned cycle are ignored
    int cycleFailure = 0;
    QElapsedTimer cycleClock;
    QTimer pollTimer;
    QTimer cycleWatchdog;
    Statistics statistics;
    quint64 requestsAtCycleStart = 0;
};

} // namespace orvan
