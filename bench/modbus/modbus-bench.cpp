// Polls TAGS holding-register tags of one Modbus TCP device, in BLOCKS blocks of equal size,
// as fast as the device answers, for SECONDS after the first cycle. Prints one line of
// key=value figures: cycles, cycles per second, requests per cycle, median and worst cycle.
#include "devices/IODeviceConfiguration.h"
#include "devices/IODeviceManager.h"
#include "devices/modbus/ModbusClientDevice.h"
#include "tags/Subscription.h"
#include "tags/AnalogTag.h"
#include "tags/TagDataType.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

using namespace orvan;

// Sets up one Modbus TCP device on loopback with its tags, then leaves the work to the event loop,
// where cycleFinished records the time of each poll cycle. The first cycle only starts the clock
// and notes the counters; later ones add the time since the one before, until the measured time is
// reached. The figures are then worked out from the differences in the counters. The exit code is
// 0 only when the loop ended by itself and at least one cycle was measured.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Peer port on 127.0.0.1."), QStringLiteral("port"));
    const QCommandLineOption tagsOption(QStringLiteral("tags"), QStringLiteral("Tags."), QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption blocksOption(QStringLiteral("blocks"), QStringLiteral("Address blocks."), QStringLiteral("n"), QStringLiteral("4"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Measured time."), QStringLiteral("s"), QStringLiteral("10"));
    options.addOptions({ portOption, tagsOption, blocksOption, secondsOption });
    options.process(app);
    const int tagCount = options.value(tagsOption).toInt();
    const int blocks = qMax(1, options.value(blocksOption).toInt());
    // Rounds down, so the remainder is left out: 2001 tags in 4 blocks make 4 * 500 = 2000.
    const int perBlock = tagCount / blocks;

    IODeviceManager manager;
    IODeviceConfiguration* configuration = manager.getFactory().createConfiguration(QStringLiteral("modbustcp"));
    configuration->setParameter(QStringLiteral("Name"), QStringLiteral("bench.plc"));
    configuration->setParameter(QStringLiteral("TargetIp"), QStringLiteral("127.0.0.1"));
    configuration->setParameter(QStringLiteral("PortNumber"), options.value(portOption));
    configuration->setParameter(QStringLiteral("WaitTime"), QStringLiteral("2"));
    configuration->setParameter(QStringLiteral("PollPeriod"), QStringLiteral("0"));
    auto* device = qobject_cast<ModbusClientDevice*>(manager.getFactory().createDevice(QStringLiteral("modbustcp"), configuration));

    QList<Tag*> tags;
    QList<Subscription*> subscriptions;
    for (int block = 0; block < blocks; ++block) {
        for (int i = 0; i < perBlock; ++i) {
            QVariant zero(0);
            // A 4 followed by the register number in five digits: the first tag of block 1 is 2000
            // + 0 + 1, so "402001". Blocks start 2000 registers apart, which leaves a gap between
            // them as long as each holds fewer than 2000 tags.
            const QString address = QStringLiteral("4%1").arg(2000 * block + i + 1, 5, 10, QLatin1Char('0'));
            auto* tag = new AnalogTag(QStringLiteral("t") + address, TagDataType::UInt16, zero, false, address,
                                      0, 0, false, false, 0, 0);
            auto* subscription = new Subscription(tag->getName(), nullptr);
            tag->addSubscription(*subscription);
            tag->setDevice(device);
            tags.append(tag);
            subscriptions.append(subscription);
        }
    }

    // Stays invalid until the first cycle ends, which is how the handler below recognises that
    // cycle.
    QElapsedTimer clock;
    QVector<double> cycleMs;
    quint64 firstRequests = 0;
    quint64 firstCycles = 0;
    // End of the latest cycle in nanoseconds since the clock started. After the run it is also the
    // time that cycles_per_s divides by, so overshooting the asked seconds does not distort the
    // rate.
    qint64 last = 0;
    const qint64 measured = options.value(secondsOption).toLongLong() * 1000;
    QObject::connect(device, &ModbusClientDevice::cycleFinished, [&] {
        if (!clock.isValid()) { // the first cycle includes connecting
            clock.start();
            firstRequests = device->getStatistics().requests;
            firstCycles = device->getStatistics().cycles;
            return;
        }
        const qint64 now = clock.nsecsElapsed();
        cycleMs.append((now - last) / 1e6);
        last = now;
        if (now / 1000000 >= measured)
            app.quit();
    });
    // A run normally ends inside the cycle handler, which never happens if the device does not
    // answer. This ends it 30 s after the asked time, with status 1.
    QTimer::singleShot(measured + 30000, &app, [&app] { app.exit(1); });
    device->start();
    const int status = app.exec();

    const ModbusClientDevice::Statistics statistics = device->getStatistics();
    // Leaves out the cycle that included connecting. The error figure below has no such baseline
    // subtracted.
    const quint64 cycles = statistics.cycles - firstCycles;
    // The median and the worst cycle are read by position, so the times must be sorted first.
    std::sort(cycleMs.begin(), cycleMs.end());
    const int valid = int(std::count_if(tags.cbegin(), tags.cend(), [](const Tag* tag) { return tag->isValid(); }));
    QTextStream(stdout) << "cycles=" << cycles
                        << " cycles_per_s=" << (cycles / (last / 1e9))
                        << " requests_per_cycle=" << (cycles ? double(statistics.requests - firstRequests) / cycles : 0)
                        << " cycle_median_ms=" << (cycleMs.isEmpty() ? 0 : cycleMs.at(cycleMs.size() / 2))
                        << " cycle_max_ms=" << (cycleMs.isEmpty() ? 0 : cycleMs.last())
                        << " errors=" << (statistics.timeouts + statistics.exceptions + statistics.malformed)
                        << " not_valid=" << (tags.size() - valid) << " first_value=" << tags.first()->getValue().toInt() << " error_code=" << device->errorCode()
                        << Qt::endl;
    // The device is stopped before the subscriptions and the tags it polls are deleted.
    device->stop();
    qDeleteAll(subscriptions);
    qDeleteAll(tags);
    return status == 0 && cycles > 0 ? 0 : 1;
}
