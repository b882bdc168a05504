// The script runtime against a real tag registry: host objects, conditions, errors, the three
// run operations and their threads, periodic global scripts and shutdown.

#include "scripts/Script.h"
#include "scripts/ScriptManager.h"
#include "tags/Subscription.h"
#include "tags/AnalogTag.h"
#include "tags/DigitalTag.h"
#include "tags/StringTag.h"
#include "tags/TagDataType.h"
#include "tags/TagManager.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <mutex>
#include <thread>
#include <utility>

using orvan::TagDataType;

namespace {

// The ways run() can submit a script. RunCmdFromWorker calls the same runCmd() as RunCmd, but from
// a std::thread, so a test can check that the calling thread does not decide where the script
// runs.
enum class RunOperation { RunCmd, RunCmdFromWorker, ThreadPool, Sequentially };

// Number of slot.N tags that init() registers, slot.0 to slot.31. threadPoolRacesGuiWrites()
// starts this many scripts per round, one for each slot.
constexpr int SlotCount = 32;

// Records the threads that deliver values to it: a tag delivers on the thread that writes it.
class ThreadProbe : public orvan::Subscription
{
public:
    using orvan::Subscription::Subscription;
    // Detaching has to happen here, while the mutex and the list still exist. Both are gone once
    // the base destructor runs, and a tag written on another thread could still be delivering. It
    // also covers a test that returns early on a failed check.
    ~ThreadProbe() override { detachFromTags(); }

    void update(const QVariant& value) override
    {
        // The base class handles the value before the lock is taken, so the mutex guards nothing
        // but the thread list.
        orvan::Subscription::update(value);
        std::lock_guard<std::mutex> locker(mutex);
        threads.append(QThread::currentThread());
    }

    // Returns the threads recorded so far and leaves the list empty, so a test can discard earlier
    // deliveries and count from a known point.
    QList<QThread*> takeThreads()
    {
        std::lock_guard<std::mutex> locker(mutex);
        return std::exchange(threads, {});
    }

private:
    std::mutex mutex;
    QList<QThread*> threads;
};

} // namespace

// Lets the enum travel through a QVariant, which addColumn() and QFETCH need in
// runOperationThread(). The macro has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(RunOperation)

class tst_ScriptManager : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() and cleanup() around each test function and around each data row, so no
    // tag value or script carries over from one row to the next.
    void init();
    void cleanup();

    void scriptKeepsUsedTagsOnce();
    void runCmd_data();
    void runCmd();
    void hostSignals();
    void scriptError_data();
    void scriptError();
    void runOperationThread_data();
    void runOperationThread();
    void sequentialKeepsOrder();
    void periodicGlobalScripts();
    void threadPoolRacesGuiWrites();
    void destroyingManagerStopsRunawayScript();

private:
    // Callers dereference the result at once, so pass a name that init() registers.
    orvan::Tag* tag(const QString& name) const { return tags->getTag(name); }
    void run(RunOperation operation, const QString& script, const QString& condition = {});

    orvan::TagManager* tags = nullptr;
    ScriptManager* scripts = nullptr;
    QList<Script*> globalScripts;
};

void tst_ScriptManager::init()
{
    tags = new orvan::TagManager;
    QList<orvan::Tag*> list;
    // The braces make empty a variable. Written as empty(QString()), it would be parsed as a
    // function declaration.
    QVariant falseValue(false), zero(0), empty{QString()};
    list << new orvan::DigitalTag(QStringLiteral("line1.motor.run"), TagDataType::Bool, falseValue,
                                  false, QString());
    list << new orvan::AnalogTag(QStringLiteral("line1.motor.speed"), TagDataType::Int32, zero,
                                 false, QString(), 0, 1000, false, false, 1, 0);
    list << new orvan::AnalogTag(QStringLiteral("line1.level"), TagDataType::Double, zero, false,
                                 QString(), 0, 0, false, false, 1, 0);
    list << new orvan::AnalogTag(QStringLiteral("counter"), TagDataType::Int32, zero, false,
                                 QString(), 0, 0, false, false, 1, 0);
    list << new orvan::StringTag(QStringLiteral("line1.text"), TagDataType::String, empty, false,
                                 QString(), 0);
    for (int i = 0; i < SlotCount; ++i)
        list << new orvan::AnalogTag(QStringLiteral("slot.%1").arg(i), TagDataType::Int32, zero,
                                     false, QString(), 0, 0, false, false, 1, 0);
    tags->init(list);

    // The expected values in the tests rest on these two writes: a true tag to use as a condition,
    // and 7 as the number that scripts calculate with.
    tag(QStringLiteral("line1.motor.run"))->setValue(true);
    tag(QStringLiteral("line1.motor.speed"))->setValue(7);

    scripts = new ScriptManager;
    scripts->setTagManager(tags);
    // With the speed at 7 this script writes 14 to line1.level, which the two runCmd() rows that
    // use it expect.
    globalScripts << new Script(QStringLiteral("Double"),
                                QStringLiteral("tag.setTag(\"line1.level\", "
                                               "tag.getTag(\"line1.motor.speed\") * 2);"),
                                Script::Command);
    // Calls itself by name without end. Adding it is harmless; scriptError() runs it to reach the
    // nesting limit.
    globalScripts << new Script(QStringLiteral("Loop"), QStringLiteral("system.runScript(\"Loop\");"),
                                Script::Command);
    for (Script* script : qAsConst(globalScripts))
        scripts->addScript(*script);
}

void tst_ScriptManager::cleanup()
{
    // Scripts still running may use the tags: the manager goes first.
    delete scripts;
    // destroyingManagerStopsRunawayScript() deletes the manager itself and clears the pointer,
    // which turns the delete above into a no-op.
    scripts = nullptr;
    delete tags;
    tags = nullptr;
    qDeleteAll(globalScripts);
    // The same test object serves the next test, whose init() loops over this list, so deleted
    // pointers must not stay in it.
    globalScripts.clear();
}

// Submits the script in the requested way and returns once the manager is idle, so the caller can
// check results straight away whichever thread did the work.
void tst_ScriptManager::run(RunOperation operation, const QString& script, const QString& condition)
{
    switch (operation) {
    case RunOperation::RunCmd:
        scripts->runCmd(script, condition);
        break;
    // The join blocks this thread until runCmd() returns, so runCmd() must not wait there for a
    // script that has to run on this same thread. The script gets its turn in waitForIdle() below.
    // Joining also keeps the captured references valid.
    case RunOperation::RunCmdFromWorker: {
        std::thread worker([&] { scripts->runCmd(script, condition); });
        worker.join();
        break;
    }
    case RunOperation::ThreadPool:
        scripts->runCmdInThreadPool(script, condition);
        break;
    case RunOperation::Sequentially:
        scripts->runCmdSequentially(script, condition);
        break;
    }
    QVERIFY(scripts->waitForIdle());
}

void tst_ScriptManager::scriptKeepsUsedTagsOnce()
{
    Script script(QStringLiteral("Main"), QStringLiteral("x"), Script::Mode(2));
    script.setPeriod(2000);
    script.insertUsedTag({QStringLiteral("a"), QStringLiteral("b")});
    // The names b and a are already present, so only c is added and the list reads a, b, c.
    script.insertUsedTag({QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")});
    QCOMPARE(script.getUsedTags(), QStringList({"a", "b", "c"}));
    QCOMPARE(int(script.getMode()), 2);
    QCOMPARE(script.getPeriod(), 2000);
}

// Each row gives a script, an optional condition, and the tag to read afterwards with its expected
// value. All rows start from the state init() leaves: motor running, speed 7, counter 0.
void tst_ScriptManager::runCmd_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("tagName");
    // A QVariant column lets integer, double and string results share one table.
    QTest::addColumn<QVariant>("expected");

    QTest::addRow("setTag writes a number")
        << "tag.setTag(\"line1.motor.speed\", 42);" << QString() << "line1.motor.speed"
        << QVariant(42);
    // 7 * 1.5 = 10.5, a fraction that would be lost if the value passed through an integer.
    QTest::addRow("getTag feeds setTag")
        << "tag.setTag(\"line1.level\", tag.getTag(\"line1.motor.speed\") * 1.5);" << QString()
        << "line1.level" << QVariant(10.5);
    // The bool must reach JavaScript as a real boolean: joined to a string it gives "true", where
    // a number would give "1".
    QTest::addRow("bool and string values")
        << "tag.setTag('line1.text', 'run=' + tag.getTag('line1.motor.run'));" << QString()
        << "line1.text" << QVariant("run=true");
    // The tag is registered in lower case, so the lookup has to ignore case for this write to
    // arrive.
    QTest::addRow("name with capitals")
        << "tag.setTag(\"Line1.Motor.Speed\", 5);" << QString() << "line1.motor.speed"
        << QVariant(5);
    QTest::addRow("true condition runs the command")
        << "tag.setTag(\"counter\", 1);" << "tag.getTag(\"line1.motor.run\")" << "counter"
        << QVariant(1);
    // 7 > 100 is false, so the counter keeps its initial 0.
    QTest::addRow("false condition skips the command")
        << "tag.setTag(\"counter\", 1);" << "tag.getTag(\"line1.motor.speed\") > 100" << "counter"
        << QVariant(0);
    // The condition is judged by JavaScript truthiness, so a plain 0 counts as false without being
    // a boolean.
    QTest::addRow("zero condition skips the command")
        << "tag.setTag(\"counter\", 1);" << "0" << "counter" << QVariant(0);
    QTest::addRow("system.runScript runs a global script")
        << "system.runScript(\"Double\");" << QString() << "line1.level" << QVariant(14.0);
    QTest::addRow("a global script called as a function")
        << "Double();" << QString() << "line1.level" << QVariant(14.0);
}

void tst_ScriptManager::runCmd()
{
    QFETCH(QString, script);
    QFETCH(QString, condition);
    QFETCH(QString, tagName);
    QFETCH(QVariant, expected);

    // There is no waitForIdle() here on purpose: called on the manager's own thread, runCmd() must
    // have finished the script by the time it returns.
    scripts->runCmd(script, condition);
    QCOMPARE(tag(tagName)->getValue(), expected);
}

void tst_ScriptManager::hostSignals()
{
    QSignalSpy opened(scripts, &ScriptManager::openPageRequested);
    QSignalSpy closed(scripts, &ScriptManager::closePageRequested);
    QSignalSpy keys(scripts, &ScriptManager::keyEventRequested);
    QSignalSpy openedByIndex(scripts, &ScriptManager::openPageByIndexRequested);
    QSignalSpy closedByIndex(scripts, &ScriptManager::closePageByIndexRequested);
    QSignalSpy popups(scripts, &ScriptManager::openPopupByIndexRequested);

    // Six host calls in one script, each expected to raise its own signal exactly once with the
    // arguments unchanged.
    scripts->runCmd(QStringLiteral("page.openPage('main'); page.closePage('alarms');"
                                   " keyboard.sendKeyEvent(16777220);"
                                   " page.openPageByIndex(3, 0); page.closePageByIndex(4, 1);"
                                   " page.openPopupByIndex(5, 120, 80);"),
                    QString());

    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.at(0).at(0).toString(), QStringLiteral("main"));
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(0).toString(), QStringLiteral("alarms"));
    QCOMPARE(keys.count(), 1);
    QCOMPARE(keys.at(0).at(0).toInt(), 16777220);
    // QSignalSpy is itself a list of argument lists, so one comparison checks both the number of
    // emissions and their arguments. The parentheses around the expected value keep the macro from
    // splitting it at its commas.
    QCOMPARE(QList<QVariantList>(openedByIndex), (QList<QVariantList>{{3, 0}}));
    QCOMPARE(QList<QVariantList>(closedByIndex), (QList<QVariantList>{{4, 1}}));
    QCOMPARE(QList<QVariantList>(popups), (QList<QVariantList>{{5, 120, 80}}));
}

// The warnings are regular expressions anchored at the start, so the error kind and line number
// must match exactly, while .* leaves room for the engine's own wording. Quotes and brackets from
// the script are escaped where they would act as pattern syntax.
void tst_ScriptManager::scriptError_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("warning");

    QTest::addRow("syntax error")
        << "tag.setTag(\"counter\", 1" << QString()
        << "^Script error at line 1: SyntaxError: .* in \"tag.setTag\\(\"counter\", 1\"$";
    QTest::addRow("unknown function")
        << "var x = 1;\nnoSuchFunction();\ntag.setTag(\"counter\", x);" << QString()
        << "^Script error at line 2: ReferenceError: noSuchFunction is not defined in "
           "\"var x = 1;\"$";
    QTest::addRow("unknown tag")
        << "tag.setTag(\"no.such.tag\", 1);" << QString()
        << "^Script error at line 1: Error: Unknown tag \"no.such.tag\" in .*$";
    QTest::addRow("unknown global script")
        << "system.runScript(\"Nowhere\");" << QString()
        << "^Script error at line 1: Error: Unknown script \"Nowhere\" in .*$";
    // Loop calls itself until the nesting limit raises a RangeError. The pattern allows a single
    // "in script" prefix before it, so the message must not gain another one for each level that
    // unwinds.
    QTest::addRow("a global script running itself")
        << "system.runScript(\"Loop\");" << QString()
        << "^Script error at line 1: Error: in script \"Loop\" at line 1: "
           "RangeError: Script \"Loop\" nested too deeply in .*$";
    QTest::addRow("condition error skips the command")
        << "tag.setTag(\"counter\", 1);" << "tag.getTag(\"nope\") > 1"
        << "^Condition error at line 1: Error: Unknown tag \"nope\" in \"tag.getTag\\(\"nope\"\\) > 1\"$";
}

void tst_ScriptManager::scriptError()
{
    QFETCH(QString, script);
    QFETCH(QString, condition);
    QFETCH(QString, warning);

    // Has to be set before the script runs. QtTest also fails the test if the expected warning
    // never appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    scripts->runCmd(script, condition);
    QCOMPARE(tag(QStringLiteral("counter"))->getValue(), QVariant(0));

    // The engine is still usable after the error.
    scripts->runCmd(QStringLiteral("tag.setTag(\"counter\", 2);"), QString());
    QCOMPARE(tag(QStringLiteral("counter"))->getValue(), QVariant(2));
}

// The flag tells whether the script must run on the test's thread. A runCmd() called from a worker
// still has to end up there.
void tst_ScriptManager::runOperationThread_data()
{
    QTest::addColumn<RunOperation>("operation");
    QTest::addColumn<bool>("onGuiThread");

    QTest::addRow("runCmd") << RunOperation::RunCmd << true;
    QTest::addRow("runCmd called from a worker") << RunOperation::RunCmdFromWorker << true;
    QTest::addRow("runCmdInThreadPool") << RunOperation::ThreadPool << false;
    QTest::addRow("runCmdSequentially") << RunOperation::Sequentially << false;
}

void tst_ScriptManager::runOperationThread()
{
    QFETCH(RunOperation, operation);
    QFETCH(bool, onGuiThread);

    // The script runs where its operation promises; its request arrives on the manager's thread
    // whichever that is, so the application may connect it directly.
    ThreadProbe probe(QStringLiteral("counter"), nullptr);
    tag(QStringLiteral("counter"))->addSubscription(probe);
    // Drops anything delivered while subscribing, so the single entry expected below can come only
    // from the script's write.
    probe.takeThreads();
    QList<QThread*> requestThreads;
    // A direct connection runs the lambda on the emitting thread and so records where the signal
    // was really raised. A queued one would move it to this thread and hide a wrong emitter.
    connect(scripts, &ScriptManager::keyEventRequested, this,
            [&] { requestThreads.append(QThread::currentThread()); }, Qt::DirectConnection);

    run(operation, QStringLiteral("tag.setTag('counter', 1); keyboard.sendKeyEvent(1);"),
        QStringLiteral("tag.getTag('line1.motor.run')"));

    const QList<QThread*> scriptThreads = probe.takeThreads();
    QCOMPARE(scriptThreads.size(), 1);
    // thread() is the thread the test object lives on, the same one that created the manager in
    // init().
    QCOMPARE(scriptThreads.first() == thread(), onGuiThread);
    QCOMPARE(requestThreads, QList<QThread*>{thread()});
    tag(QStringLiteral("counter"))->removeSubscription(probe);
}

void tst_ScriptManager::sequentialKeepsOrder()
{
    // Each script advances the counter only when every script before it has run; their page
    // requests reach the manager's thread in the same order.
    QStringList pages;
    connect(scripts, &ScriptManager::openPageRequested, this,
            [&pages](const QString& name) { pages.append(name); });
    const int count = 300;
    QStringList expectedPages;
    for (int i = 0; i < count; ++i) {
        // For i = 5 the script reads: if the counter is 5, set it to 6, then open p5. The first
        // arg() fills both places marked %1, the second fills %2. A script that runs too early
        // finds another value and skips its step, so the counter can no longer reach 300.
        scripts->runCmdSequentially(
            QStringLiteral("if (tag.getTag('counter') == %1) tag.setTag('counter', %2);"
                           " page.openPage('p%1');")
                .arg(i)
                .arg(i + 1),
            QString());
        expectedPages.append(QStringLiteral("p%1").arg(i));
    }
    // The pages are compared right after this without another turn of the event loop, so
    // waitForIdle() has to cover the delivery of page requests as well as the scripts.
    QVERIFY(scripts->waitForIdle());
    QCOMPARE(tag(QStringLiteral("counter"))->getValue(), QVariant(count));
    QCOMPARE(pages, expectedPages);
}

// Three scripts share one body that adds 1 to the counter, but only Tick has both the Cyclic mode
// and a period. Command has a period with the wrong mode, and NoPeriod has the mode without a
// period.
void tst_ScriptManager::periodicGlobalScripts()
{
    const QString tick = QStringLiteral("tag.setTag('counter', tag.getTag('counter') + 1);");
    Script cyclic(QStringLiteral("Tick"), tick, Script::Cyclic);
    cyclic.setPeriod(20);
    Script command(QStringLiteral("Command"), tick, Script::Command);
    command.setPeriod(20);
    Script unperiodic(QStringLiteral("NoPeriod"), tick, Script::Cyclic);
    scripts->addScript(cyclic);
    scripts->addScript(command);
    scripts->addScript(unperiodic);

    // Five periods pass before start(), and nothing may have run.
    QTest::qWait(100);
    QCOMPARE(tag(QStringLiteral("counter"))->getValue(), QVariant(0));

    scripts->start();
    QCOMPARE(scripts->getPeriodicScripts(), QStringList{"Tick"});
    // Polls with the event loop running instead of expecting an exact count, since timer ticks can
    // come late on a busy machine.
    QTRY_VERIFY(tag(QStringLiteral("counter"))->getValue().toInt() >= 3);

    scripts->stop();
    // A run that began before stop() may still be adding to the counter. Waiting for it first
    // makes the value read next the final one.
    QVERIFY(scripts->waitForIdle());
    const QVariant stopped = tag(QStringLiteral("counter"))->getValue();
    QTest::qWait(100);
    QCOMPARE(tag(QStringLiteral("counter"))->getValue(), stopped);
}

void tst_ScriptManager::threadPoolRacesGuiWrites()
{
    // Thread-pool scripts read the counter, write their own slot and ask for a page while the
    // GUI thread keeps writing the counter and reading the slots; subscriptions see both sides,
    // page requests arrive queued as the application connects them. Run under ThreadSanitizer
    // this must stay without a report.
    QStringList pages;
    connect(scripts, &ScriptManager::openPageRequested, this,
            [&pages](const QString& name) { pages.append(name); }, Qt::QueuedConnection);
    orvan::Subscription counterSubscription(QStringLiteral("counter"), nullptr);
    orvan::Subscription slotSubscription(QStringLiteral("slot.0"), nullptr);
    tag(QStringLiteral("counter"))->addSubscription(counterSubscription);
    tag(QStringLiteral("slot.0"))->addSubscription(slotSubscription);

    const int rounds = 4;
    for (int round = 0; round < rounds; ++round) {
        // Within a round a slot belongs to one script, and the wait at the end keeps rounds apart.
        // The read and write that add 1 therefore never overlap on the same slot, and no increment
        // is lost.
        for (int i = 0; i < SlotCount; ++i)
            scripts->runCmdInThreadPool(
                QStringLiteral("if (tag.getTag('counter') >= 0)"
                               " tag.setTag('slot.%1', tag.getTag('slot.%1') + 1);"
                               " page.openPage('page%1');")
                    .arg(i),
                QStringLiteral("tag.getTag('line1.motor.run')"));
        // Adding up the slot values gives the concurrent reads a use. Slots start at 0 and only
        // grow, so the sum cannot be negative.
        int readBack = 0;
        for (int value = 0; value < 500; ++value) {
            // Runs from 0 to 499, so the scripts' test for a counter of at least 0 holds at any
            // moment, and the last value left in the subscription is 499.
            tag(QStringLiteral("counter"))->setValue(value);
            readBack += tag(QStringLiteral("slot.%1").arg(value % SlotCount))->getValue().toInt();
        }
        QVERIFY(readBack >= 0);
        QVERIFY(scripts->waitForIdle());
    }

    for (int i = 0; i < SlotCount; ++i)
        QCOMPARE(tag(QStringLiteral("slot.%1").arg(i))->getValue(), QVariant(rounds));
    // The queued requests are delivered by this thread's event loop, so the check polls until all
    // 4 * 32 = 128 have arrived.
    QTRY_COMPARE(pages.size(), rounds * SlotCount);
    // Script 7 runs once per round, so its page is requested four times.
    QCOMPARE(pages.count(QStringLiteral("page7")), rounds);
    QCOMPARE(counterSubscription.getValue(), QVariant(499));
    QCOMPARE(slotSubscription.getValue(), QVariant(rounds));
    // The subscriptions are locals while the tags live until cleanup(), so they are removed before
    // they go out of scope.
    tag(QStringLiteral("counter"))->removeSubscription(counterSubscription);
    tag(QStringLiteral("slot.0"))->removeSubscription(slotSubscription);
}

void tst_ScriptManager::destroyingManagerStopsRunawayScript()
{
    // Both scripts write a tag before they start to spin. Seeing those values below proves that
    // each is inside its endless loop, one in the pool and one in the sequential queue.
    scripts->runCmdInThreadPool(QStringLiteral("tag.setTag('counter', 1); for (;;) {}"), QString());
    scripts->runCmdSequentially(QStringLiteral("tag.setTag('line1.motor.speed', 1); while (true) {}"),
                                QString());
    QTRY_COMPARE(tag(QStringLiteral("counter"))->getValue(), QVariant(1));
    QTRY_COMPARE(tag(QStringLiteral("line1.motor.speed"))->getValue(), QVariant(1));
    // Queued behind the runaway script: dropped, never run.
    scripts->runCmdSequentially(QStringLiteral("tag.setTag('line1.motor.speed', 2);"), QString());
    // With two scripts that never end, the wait must give up after its timeout and report false.
    QVERIFY(!scripts->waitForIdle(50));

    QElapsedTimer timer;
    timer.start();
    // Deletion has to interrupt both loops, as neither script ends by itself. The tags are still
    // alive here, since cleanup() deletes them later.
    delete scripts;
    scripts = nullptr;
    QVERIFY2(timer.elapsed() < 5000, "the manager waited for a script that never ends");
    // The value would be 2 if the queued script had run during shutdown.
    QCOMPARE(tag(QStringLiteral("line1.motor.speed"))->getValue(), QVariant(1));
}

// Creates a QCoreApplication, which provides the event loop that timers and queued signals need
// without requiring a display. The GUI thread in these tests is simply the main thread.
QTEST_GUILESS_MAIN(tst_ScriptManager)
#include "tst_scriptmanager.moc"
