// Publishes TAGS tags, each written RATE times a second, through PANELS MQTT bridges (one
// client each, as that many panels would be) to a broker on loopback for SECONDS, and prints
// the CPU the process used (tag writes and bridges) as a share of one core. Every written
// value is the time of the write in milliseconds since the epoch, so a subscriber can tell
// the latency of each message.
//
//   mqtt-bench PORT TAGS RATE SECONDS PANELS

#include "mqtt/MqttBridge.h"
#include "tags/AnalogTag.h"
#include "tags/TagManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace orvan;

namespace {

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: mqtt-bench PORT TAGS RATE SECONDS PANELS\n");
        return 2;
    }
    const int port = args.at(1).toInt();
    const int tagCount = args.at(2).toInt();
    const int rate = args.at(3).toInt();
    const int seconds = args.at(4).toInt();
    const int panelCount = qMax(1, args.at(5).toInt());

    std::vector<std::unique_ptr<TagManager>> managers;
    std::vector<std::unique_ptr<MqttBridge>> bridges;
    QList<Tag*> tags;
    for (int panel = 0; panel < panelCount; ++panel) {
        QList<Tag*> own;
        for (int i = panel; i < tagCount; i += panelCount) {
            QVariant zero = 0.0;
            own << new AnalogTag(QStringLiteral("line.tag%1").arg(i), 15, zero, false, QString(), 0, 0, false, false, 0, 0);
        }
        tags += own;
        managers.push_back(std::make_unique<TagManager>());
        managers.back()->init(own);
        MqttSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = quint16(port);
        settings.clientId = QStringLiteral("bench%1").arg(panel);
        settings.topicPrefix = QStringLiteral("bench/panel%1").arg(panel);
        bridges.push_back(std::make_unique<MqttBridge>(*managers.back(), nullptr, settings));
        QString error;
        if (!bridges.back()->start(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        bool all = true;
        for (const auto& bridge : bridges)
            all = all && bridge->isConnected();
        if (all)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    QTimer writes;
    writes.setTimerType(Qt::PreciseTimer);
    writes.setInterval(1000 / qMax(1, rate));
    quint64 written = 0;
    QObject::connect(&writes, &QTimer::timeout, [&] {
        const double now = double(QDateTime::currentMSecsSinceEpoch());
        for (Tag* tag : qAsConst(tags))
            tag->setValue(now);
        written += quint64(tags.size());
    });
    const quint64 publishedBefore = [&] {
        quint64 sum = 0;
        for (const auto& bridge : bridges)
            sum += bridge->publishedCount();
        return sum;
    }();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    writes.start();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    writes.stop();
    const double elapsed = wall.elapsed() / 1000.0;
    const double cpu = cpuSeconds() - cpuBefore;
    quint64 published = 0;
    for (const auto& bridge : bridges)
        published += bridge->publishedCount();
    published -= publishedBefore;
    for (auto& bridge : bridges)
        bridge->stop();
    std::printf("writes/s %.0f published/s %.0f cpu %.1f%%\n", written / elapsed, published / elapsed, 100.0 * cpu / elapsed);
    return 0;
}
