// The panel's side of the flood benchmark: on its main thread, as on the panel's GUI thread, a
// Modbus TCP device polls 200 holding registers of a PLC every 200 ms, and a tag server
// ("json" over TCP, its clients served where the panel serves them) serves 7,600 tags named
// t0 to t7599. Runs for SECONDS, then prints one
// line of key=value figures for the time before FLOOD_AT seconds (quiet) and after (flood):
// the median and worst poll period, and the median and worst lateness of a 10 ms timer (how
// long the thread was kept from its own work), and the most memory the process held.
#include "devices/IODeviceConfiguration.h"
#include "devices/IODeviceManager.h"
#include "devices/gpcomm/GPCommServerDevice.h"
#include "devices/modbus/ModbusClientDevice.h"
#include "tags/Subscription.h"
#include "tags/AnalogTag.h"
#include "tags/TagDataType.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>

using namespace orvan;

namespace {

struct Samples
{
    QVector<double> quiet;
    QVector<double> flood;
    void add(double seconds, double floodAt, double value) { (seconds < floodAt ? quiet : flood).append(value); }
};

double percentile(QVector<double> values, double fraction)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(qMin(values.size() - 1, int(fraction * values.size())));
}

QString figures(const QString& name, const QVector<double>& values)
{
    return QStringLiteral("%1_median_ms=%2 %1_max_ms=%3 ")
        .arg(name)
        .arg(percentile(values, 0.5), 0, 'f', 1)
        .arg(values.isEmpty() ? 0 : *std::max_element(values.cbegin(), values.cend()), 0, 'f', 1);
}

int peakMemoryMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return int(usage.ru_maxrss / 1024); // kilobytes on Linux
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    const QCommandLineOption plcOption(QStringLiteral("plc-port"), QStringLiteral("PLC port on 127.0.0.1."), QStringLiteral("port"));
    const QCommandLineOption serverOption(QStringLiteral("server-port"), QStringLiteral("Tag server port."), QStringLiteral("port"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Run time."), QStringLiteral("s"), QStringLiteral("16"));
    const QCommandLineOption floodOption(QStringLiteral("flood-at"), QStringLiteral("When the flood starts."), QStringLiteral("s"), QStringLiteral("6"));
    options.addOptions({ plcOption, serverOption, secondsOption, floodOption });
    options.process(app);
    const double floodAt = options.value(floodOption).toDouble();

    IODeviceManager manager;
    IODeviceConfiguration* plc = manager.getFactory().createConfiguration(QStringLiteral("modbustcp"));
    plc->setParameter(QStringLiteral("Name"), QStringLiteral("bench.plc"));
    plc->setParameter(QStringLiteral("TargetIp"), QStringLiteral("127.0.0.1"));
    plc->setParameter(QStringLiteral("PortNumber"), options.value(plcOption));
    plc->setParameter(QStringLiteral("WaitTime"), QStringLiteral("2"));
    plc->setParameter(QStringLiteral("PollPeriod"), QStringLiteral("200"));
    auto* device = qobject_cast<ModbusClientDevice*>(manager.getFactory().createDevice(QStringLiteral("modbustcp"), plc));

    IODeviceConfiguration served(QStringLiteral("gpcommserver"));
    served.setParameter(QStringLiteral("Name"), QStringLiteral("ZolmetGPCommServer0"));
    served.setParameter(QStringLiteral("PortNumber"), options.value(serverOption));
    served.setParameter(QStringLiteral("ProtocolType"), QStringLiteral("json"));
    GPCommServerDevice server(QStringLiteral("gpcommserver"), served);

    QList<Tag*> tags;
    QList<Subscription*> subscriptions;
    for (int i = 0; i < 200; ++i) {
        QVariant zero(0);
        const QString address = QStringLiteral("4%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        auto* tag = new AnalogTag(QStringLiteral("p") + address, TagDataType::UInt16, zero, false, address, 0, 0, false, false, 0, 0);
        auto* subscription = new Subscription(tag->getName(), nullptr);
        tag->addSubscription(*subscription);
        tag->setDevice(device);
        tags.append(tag);
        subscriptions.append(subscription);
    }
    for (int i = 0; i < 7600; ++i) {
        QVariant value(i);
        auto* tag = new AnalogTag(QStringLiteral("t%1").arg(i), TagDataType::Int32, value, false, QString(), 0, 0, false, false, 0, 0);
        server.bindTag(tag->getName(), tag);
        tags.append(tag);
    }

    QElapsedTimer clock;
    clock.start();
    Samples periods;
    Samples lateness;
    qint64 lastCycle = -1;
    QObject::connect(device, &ModbusClientDevice::cycleFinished, [&] {
        const qint64 now = clock.elapsed();
        if (lastCycle >= 0)
            periods.add(now / 1000.0, floodAt, double(now - lastCycle));
        lastCycle = now;
    });
    QTimer tick;
    qint64 lastTick = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        lateness.add(now / 1000.0, floodAt, double(qMax<qint64>(0, now - lastTick - 10)));
        lastTick = now;
    });
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(10);
    server.start();
    device->start();
    QTimer::singleShot(int(options.value(secondsOption).toDouble() * 1000), &app, &QCoreApplication::quit);
    app.exec();

    QTextStream(stdout) << figures(QStringLiteral("quiet_poll"), periods.quiet) << figures(QStringLiteral("flood_poll"), periods.flood)
                        << figures(QStringLiteral("quiet_late"), lateness.quiet) << figures(QStringLiteral("flood_late"), lateness.flood)
                        << QStringLiteral("max_rss_mb=%1\n").arg(peakMemoryMb());
    device->stop();
    server.stop();
    qDeleteAll(subscriptions);
    qDeleteAll(tags);
    return 0;
}
