// Frame rate of a page of animated objects while their tags change, against the same page idle.
//
// A page of N shapes (rectangles, or rectangles, ellipses, lines and polygons in turn), each
// moved, recoloured and blinked by its own tag, is built by the page parser into a window that
// renders continuously (a new frame is asked for as soon as one is shown). For a few seconds
// the page stands idle, then a writer thread changes every tag every 10 ms. Each phase runs paced at 60 frames a
// second, as a display refresh paces a panel, and unpaced, as fast as frames can be made; it
// reports frames per second, the GUI thread's CPU time per frame and the part of it spent
// applying tag values. Values are applied once per frame, so that part does not grow with how
// often the tags change.
//
// The shapes are painted by shape layers, as the panel paints them with the software renderer,
// or each by its own template ("templates"), as before.
//
//   animation-bench [OBJECTS] [SECONDS] [layers|templates] [rectangles|mixed]
//                                           (defaults 500, 3, layers, rectangles)

#include "LegacyXPGParser.h"
#include "gui/GUIFactory.h"
#include "gui/GUIManager.h"
#include "gui/ImageProvider.h"
#include "gui/Page.h"
#include "scripts/ScriptManager.h"
#include "strings/StringTable.h"
#include "subscriptions/GUISubscriptionManager.h"
#include "tags/Subscription.h"
#include "tags/AnalogTag.h"
#include "tags/TagDataType.h"
#include "tags/TagManager.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTextStream>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include <time.h>

using namespace orvan;

namespace {

// The details element of object i: a rectangle, or with mixed shapes each kind in turn.
QString shapeDetails(int i, bool mixed, int x, int y)
{
    const QString fill = QStringLiteral("PenColor=\"#000000\" BackgroundColor=\"#2060c0\" BackgroundMode=\"fill\"");
    switch (mixed ? i % 4 : 0) {
    case 1:
        return QStringLiteral("<CircleDetails %1/>").arg(fill);
    case 2:
        return QStringLiteral("<LineDetails PenColor=\"#000000\" PenWidth=\"2\" X1=\"%1\" Y1=\"%2\" X2=\"%3\" Y2=\"%4\"/>")
            .arg(x).arg(y).arg(x + 28).arg(y + 18);
    case 3:
        return QStringLiteral("<PolygonDetails %1 PenWidth=\"1\"><NumberOfPoints><Pair X=\"%2\" Y=\"%3\"/>"
                              "<Pair X=\"%4\" Y=\"%3\"/><Pair X=\"%5\" Y=\"%6\"/></NumberOfPoints></PolygonDetails>")
            .arg(fill).arg(x).arg(y + 18).arg(x + 28).arg(x + 14).arg(y);
    default:
        return QStringLiteral("<RectDetails %1 PenType=\"0\" PenWidth=\"1\"/>").arg(fill);
    }
}

QString pageFile(int objects, bool mixed)
{
    QString list;
    QString tags;
    for (int i = 1; i <= objects; ++i) {
        const int x = 10 + (i % 25) * 31;
        const int y = 10 + (i / 25) * 22;
        list += QStringLiteral(
                    "<ObjectBase index=\"%1\" ObjectX1=\"%2\" ObjectY1=\"%3\" ObjectX2=\"%4\" ObjectY2=\"%5\" ObjectText=\"o%1\">")
                    .arg(i).arg(x).arg(y).arg(x + 28).arg(y + 18)
            + shapeDetails(i, mixed, x, y)
            + QStringLiteral(
                    "<ControlBase index=\"0\" ControlObjectIndex=\"%1\" ControlType=\"MoveVertical\" ControlConditionID=\"-1\" ControlLevel=\"0\">"
                    "<MoveVerticalDetails PointIndex=\"%1\" EndValue=\"100\" StartValue=\"0\" EndY=\"%3\" StartY=\"%2\"/></ControlBase>"
                    "<ControlBase index=\"1\" ControlObjectIndex=\"%1\" ControlType=\"Color\" ControlConditionID=\"-1\" ControlLevel=\"0\">"
                    "<ColorDetails PointIndex=\"%1\"><PenData index=\"0\" BackColor=\"#00ff00\" PenColor=\"#000000\" CmpValue=\"50\"/>"
                    "</ColorDetails></ControlBase>"
                    "<ControlBase index=\"2\" ControlObjectIndex=\"%1\" ControlType=\"Blink\" ControlConditionID=\"-1\" ControlLevel=\"0\">"
                    "<BlinkDetails PointIndex=\"%1\" Condition=\"0\" Period=\"5\"/></ControlBase></ObjectBase>")
                    .arg(i).arg(y).arg(y + 10);
        tags += QStringLiteral("<TagInfo index=\"%1\" TagName=\"t%1\" DataType=\"Float\"/>").arg(i);
    }
    return QStringLiteral("<ZolmetPageFile><FileInformation FileName=\"Bench\" X1=\"0\" Y1=\"0\" X2=\"800\" Y2=\"480\" "
                          "PageType=\"Base\" PageColor=\"#ffffff\" OpenCommandIndex=\"-1\" CloseCommandIndex=\"-1\" Level=\"0\"/>"
                          "<NumberOfObjectBase>%1</NumberOfObjectBase><NumberOfFullTagInfo value=\"%2\">%3"
                          "</NumberOfFullTagInfo><NumberOfRearTagInfo/></ZolmetPageFile>")
        .arg(list).arg(objects).arg(tags);
}

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Phase
{
    double framesPerSecond = 0;
    double guiCpuPerFrameMs = 0;
    double applyPerFrameMs = 0;
};

// Time spent applying subscription values, summed over frames.
std::atomic<qint64> applyNanoseconds { 0 };

// Renders for the given time and counts the frames shown: as fast as frames can be made, or
// paced at 60 frames a second as a display's refresh would pace them.
Phase measure(QQuickWindow& window, double seconds, bool paced)
{
    int frames = 0;
    QTimer pace;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        ++frames;
        if (!paced)
            window.update();
    });
    if (paced) {
        pace.setTimerType(Qt::PreciseTimer);
        QObject::connect(&pace, &QTimer::timeout, &window, &QQuickWindow::update);
        pace.start(1000 / 60);
    }
    window.update();
    applyNanoseconds = 0;
    const double cpuStart = threadCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    const double elapsed = timer.elapsed() / 1000.0;
    const double cpu = threadCpuSeconds() - cpuStart;
    QObject::disconnect(connection);
    Phase phase;
    phase.framesPerSecond = frames / elapsed;
    phase.guiCpuPerFrameMs = frames ? cpu * 1000.0 / frames : 0;
    phase.applyPerFrameMs = frames ? applyNanoseconds.load() / 1e6 / frames : 0;
    return phase;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    const int objects = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
    const double seconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toDouble() : 3.0;
    const bool templates = argc > 3 && QString::fromLocal8Bit(argv[3]) == QLatin1String("templates");
    const bool mixed = argc > 4 && QString::fromLocal8Bit(argv[4]) == QLatin1String("mixed");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bench.XPG.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pageFile(objects, mixed).toUtf8()) < 0)
        return 1;
    file.close();

    TagManager tagManager;
    QList<Tag*> tags;
    for (int i = 1; i <= objects; ++i) {
        QVariant zero(0.0);
        tags << new AnalogTag(QStringLiteral("t%1").arg(i), TagDataType::Float, zero, false, QString(), 0, 100, false,
                              false, 1, 0);
    }
    tagManager.init(tags);

    QQmlEngine engine;
    GUIFactory factory;
    factory.setEngine(&engine);
    factory.setShapeLayers(!templates);
    engine.addImageProvider(QLatin1String(ImageProvider::providerId), new ImageProvider);
    GUIManager guiManager;
    ScriptManager scriptManager;
    StringTable stringTable;
    GUISubscriptionManager subscriptionManager;
    QHash<int, ImageProperties*> lampImages;
    QHash<int, QString> basePages;
    QHash<int, QString> popupPages;
    QStringList modelNames;

    QQuickWindow window;
    window.resize(800, 480);
    QQuickItem root(window.contentItem());
    LegacyXPGParser parser;
    parser.setScriptManager(scriptManager);
    parser.setGUIFactory(factory);
    parser.setGUIManager(guiManager);
    parser.setSubscriptionFactory(subscriptionManager.getFactory());
    parser.setRootQMLParent(root);
    parser.setSwitchLampImageProperties(lampImages);
    parser.setStringTable(&stringTable);
    parser.setBasePageIndexMap(basePages);
    parser.setPopupPageIndexMap(popupPages);
    parser.setModelNames(modelNames);
    parser.delayLoadingQml(false);
    try {
        parser.parse(path);
    } catch (const QString& message) {
        QTextStream(stderr) << message << '\n';
        return 1;
    }
    for (Subscription* subscription : qAsConst(parser.getSubscriptions()))
        tagManager.getTag(subscription->getTagName())->addSubscription(*subscription);
    QObject::connect(
        &window, &QQuickWindow::beforeSynchronizing, &subscriptionManager,
        [&subscriptionManager] {
            QElapsedTimer apply;
            apply.start();
            subscriptionManager.updateSubscriptions();
            applyNanoseconds += apply.nsecsElapsed();
        },
        Qt::DirectConnection);
    parser.getPage()->setVisible(true);
    window.show();
    measure(window, 0.5, false); // warm-up: first frames build the scene

    std::atomic<bool> writing { false };
    std::atomic<bool> running { true };
    std::atomic<long> writes { 0 };
    std::thread writer([&] {
        double phase = 0;
        auto next = std::chrono::steady_clock::now();
        while (running.load()) {
            if (writing.load()) {
                phase += 0.1;
                for (int i = 0; i < tags.size(); ++i)
                    tags.at(i)->setValue(50.0 + 50.0 * std::sin(phase + i));
                writes += tags.size();
            }
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    });
    struct Row
    {
        const char* name;
        bool paced;
        bool busy;
        Phase phase;
    };
    Row rows[] = { { "idle, paced at 60 Hz", true, false, {} }, { "busy, paced at 60 Hz", true, true, {} },
                   { "idle, unpaced", false, false, {} }, { "busy, unpaced", false, true, {} } };
    for (Row& row : rows) {
        writing = row.busy;
        writes = 0;
        row.phase = measure(window, seconds, row.paced);
    }
    running = false;
    writer.join();

    QTextStream out(stdout);
    out << "objects " << objects << (mixed ? " (mixed shapes)" : " (rectangles)")
        << (templates ? ", each drawn by its template" : ", painted by shape layers") << ", subscriptions " << parser.getSubscriptions().size() << ", every tag written every 10 ms ("
        << objects * 100 << " writes/s) when busy\n";
    out << "phase\tframes/s\tGUI CPU ms/frame\tapplying values ms/frame\n";
    for (const Row& row : rows)
        out << row.name << '\t' << QString::number(row.phase.framesPerSecond, 'f', 1) << '\t'
            << QString::number(row.phase.guiCpuPerFrameMs, 'f', 2) << '\t'
            << QString::number(row.phase.applyPerFrameMs, 'f', 2) << '\n';
    // Paced, a changing page also asks for frames of its own, so only the unpaced rows compare
    // what the page can sustain.
    out << "unpaced frame rate busy/idle\t"
        << QString::number(rows[3].phase.framesPerSecond / rows[2].phase.framesPerSecond, 'f', 3) << '\n';
    qDeleteAll(parser.getSubscriptions());
    return 0;
}
