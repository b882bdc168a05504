/*
 * Script texts run here on the manager's thread or on one of three worker lanes: a small pool, a
 * sequential worker and a periodic worker fed by timers. Work that crosses to another thread is
 * counted as pending and handed over as a closure with its own copies of the texts; its end takes
 * the count down again, and waitForIdle watches that count. The script table, the engine set and
 * the pending count each have a mutex. The periodic runs and the started flag have none, so start,
 * stop and addScript belong on the manager's thread, where the timers live.
 */
#include "scripts/ScriptManager.h"

#include "scripts/CallQueue.h"
#include "scripts/Script.h"
#include "scripts/ScriptEngine.h"
#include "security/WriteOrigin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using orvan::lcScript;
using orvan::ScriptEngine;

namespace {

// A fixed set of worker threads taking script runs from one queue, first in, first out;
// each thread creates its own engine on its first run and destroys it when it ends.
// Standard threads, mutexes and condition variables are used, so ThreadSanitizer sees every
// hand-over, the joins included.
class ScriptLane
{
public:
    using Task = std::function<void(ScriptEngine&)>;

    ScriptLane(ScriptManager* manager, int threadCount, const QString& name,
               std::function<void()> taskDone)
        : manager(manager)
        , threadCount(threadCount)
        , name(name)
        , taskDone(std::move(taskDone))
    {
    }

    ~ScriptLane() { shutdown(); }

    // False, with the task dropped, once the lane has been shut down.
    bool submit(Task task)
    {
        {
            // The check and the push share one lock with shutdown, so a task is either refused
            // here or seen by the swap there; none is left behind in the queue.
            std::lock_guard<std::mutex> locker(mutex);
            if (stopping)
                return false;
            queue.push_back(std::move(task));
            // The threads start with the first task, all of them at once, so a lane that is never
            // used costs no thread.
            if (threads.empty())
                startThreads();
        }
        wakeUp.notify_one();
        return true;
    }

    // Drops what is queued and joins the threads once their current run has ended.
    void shutdown()
    {
        // Both containers are swapped out under the lock and handled after it: a worker needs the
        // mutex to leave its wait, so joining while holding it would deadlock. A second call, as
        // from the destructor, finds them empty and has nothing to join.
        std::deque<Task> dropped;
        std::vector<std::thread> joined;
        {
            std::lock_guard<std::mutex> locker(mutex);
            stopping = true;
            dropped.swap(queue);
            joined.swap(threads);
        }
        wakeUp.notify_all();
        // Each dropped task was counted by beginWork when it was submitted. Without this the
        // pending count would stay above zero and waitForIdle would run into its timeout.
        for (size_t i = 0; i < dropped.size(); ++i)
            taskDone();
        for (std::thread& thread : joined)
            thread.join();
    }

private:
    // Called with the mutex held; a new thread waits at its first lock in work() until submit lets
    // go of it.
    void startThreads()
    {
        for (int i = 0; i < threadCount; ++i) {
            const QString threadName =
                threadCount == 1 ? name : name + QLatin1Char('-') + QString::number(i);
            threads.emplace_back([this, threadName] {
                QThread::currentThread()->setObjectName(threadName);
                work();
            });
        }
    }

    void work()
    {
        // Lives on the worker's own stack, so the engine is created, used and destroyed on this
        // one thread, as ScriptEngine demands.
        std::unique_ptr<ScriptEngine> engine;
        for (;;) {
            Task task;
            {
                std::unique_lock<std::mutex> locker(mutex);
                // The predicate covers spurious wake-ups and also a task that was queued before
                // this thread began to wait.
                wakeUp.wait(locker, [this] { return stopping || !queue.empty(); });
                // Tested before the queue is touched, so a stopping lane starts no further task.
                if (stopping)
                    break;
                task = std::move(queue.front());
                queue.pop_front();
            }
            if (!engine)
                engine.reset(new ScriptEngine(manager));
            // Runs without the lock, so that other threads of the lane can take tasks and callers
            // can submit meanwhile.
            task(*engine);
            taskDone();
        }
    }

    ScriptManager* manager;
    const int threadCount;
    const QString name;
    const std::function<void()> taskDone;

    // Guards queue, threads and stopping; the const members above need no lock.
    std::mutex mutex;
    std::condition_variable wakeUp;
    std::deque<Task> queue;
    std::vector<std::thread> threads;
    bool stopping = false;
};

struct PeriodicRun
{
    Script* script = nullptr;
    // A child of the manager, but deleted by hand when its entry is removed or replaced.
    QTimer* timer = nullptr;
    // Set while a run is queued or running, so a slow script never piles up behind itself.
    std::shared_ptr<std::atomic<bool>> busy = std::make_shared<std::atomic<bool>>(false);
};

} // namespace

struct ScriptManager::Private
{
    // Atomic because the workers may read these pointers while running scripts, without taking a
    // lock.
    std::atomic<orvan::TagManager*> tagManager{nullptr};
    std::atomic<orvan::IODeviceManager*> deviceManager{nullptr};
    std::atomic<orvan::SecurityManager*> securityManager{nullptr};

    // Guards the table below and ownedScripts; the destructor clears the latter without it, when
    // the workers have already been joined.
    mutable std::mutex scriptsMutex;
    QList<Script*> scripts;
    QHash<QString, Script*> scriptsByName;
    quint64 scriptsGeneration = 0;

    std::mutex enginesMutex;
    QSet<ScriptEngine*> engines;
    bool shuttingDown = false;

    std::mutex idleMutex;
    std::condition_variable idle;
    // Runs handed to a lane plus calls posted from other threads, from before the hand-over until
    // they have ended or been dropped. Guarded by idleMutex.
    int pending = 0;

    // Calls from the workers that must run on the manager's thread (a child of the manager).
    orvan::CallQueue* ownThreadCalls = nullptr;
    std::unique_ptr<ScriptEngine> ownEngine;
    std::unique_ptr<ScriptLane> pool;
    std::unique_ptr<ScriptLane> sequential;
    std::unique_ptr<ScriptLane> periodic;
    std::vector<PeriodicRun> periodicRuns;
    std::vector<std::unique_ptr<Script>> ownedScripts;

    // To be called before the hand-over: a fast worker could otherwise finish first and take the
    // count to -1, and waitForIdle would return too early.
    void beginWork()
    {
        std::lock_guard<std::mutex> locker(idleMutex);
        ++pending;
    }

    void endWork()
    {
        {
            std::lock_guard<std::mutex> locker(idleMutex);
            --pending;
        }
        idle.notify_all();
    }
};

ScriptManager::ScriptManager(QObject* parent)
    : QObject(parent)
    , d(new Private)
{
    d->ownThreadCalls = new orvan::CallQueue(this);
    auto done = [this] { d->endWork(); };
    // Between two and four threads: an ideal count of 1 gives 2, and 8 gives 4.
    const int poolSize = qBound(2, QThread::idealThreadCount(), 4);
    d->pool.reset(new ScriptLane(this, poolSize, QStringLiteral("script-pool"), done));
    // A single thread is what keeps the runs in order; with a second one, two scripts could
    // overlap.
    d->sequential.reset(new ScriptLane(this, 1, QStringLiteral("script-sequential"), done));
    d->periodic.reset(new ScriptLane(this, 1, QStringLiteral("script-periodic"), done));
}

ScriptManager::~ScriptManager()
{
    // The timers go first, so that no new periodic run is submitted during the teardown.
    stop();
    {
        std::lock_guard<std::mutex> locker(d->enginesMutex);
        // Set under the same lock as the walk over the engines. An engine that a worker creates
        // from now on is interrupted as it registers, so its script cannot hold up the joins
        // below.
        d->shuttingDown = true;
        for (ScriptEngine* engine : qAsConst(d->engines))
            engine->interrupt();
    }
    d->pool->shutdown();
    d->sequential->shutdown();
    d->periodic->shutdown();
    // Only after the joins, because a script that is still ending may post calls until its thread
    // has finished.
    d->ownThreadCalls->clear();
    d->ownEngine.reset();
    d->ownedScripts.clear();
}

void ScriptManager::setTagManager(orvan::TagManager* tagManager)
{
    d->tagManager.store(tagManager);
}

orvan::TagManager* ScriptManager::getTagManager() const
{
    return d->tagManager.load();
}

void ScriptManager::setDeviceManager(orvan::IODeviceManager* deviceManager)
{
    d->deviceManager.store(deviceManager);
}

orvan::IODeviceManager* ScriptManager::getDeviceManager() const
{
    return d->deviceManager.load();
}

void ScriptManager::setSecurityManager(orvan::SecurityManager* securityManager)
{
    d->securityManager.store(securityManager);
}

orvan::SecurityManager* ScriptManager::getSecurityManager() const
{
    return d->securityManager.load();
}

void ScriptManager::addScript(Script& script)
{
    {
        std::lock_guard<std::mutex> locker(d->scriptsMutex);
        // The list and the name table must stay in step: the earlier script leaves the list here,
        // and the insert below overwrites its table entry. Adding the same script again just moves
        // it to the end of the list.
        if (Script* earlier = d->scriptsByName.value(script.getName()))
            d->scripts.removeOne(earlier);
        d->scripts.append(&script);
        d->scriptsByName.insert(script.getName(), &script);
        ++d->scriptsGeneration;
    }
    // Before start() nothing is scheduled here; start() then goes through the whole list.
    if (started)
        schedulePeriodic(&script);
}

void ScriptManager::adoptScripts(const QList<Script*>& scripts)
{
    std::lock_guard<std::mutex> locker(d->scriptsMutex);
    for (Script* script : scripts) {
        // A script already owned is skipped, since a second unique_ptr to it would delete it
        // twice. The check runs against the growing list, so a duplicate within the argument is
        // caught too.
        const bool owned = std::any_of(d->ownedScripts.cbegin(), d->ownedScripts.cend(),
                                       [script](const std::unique_ptr<Script>& kept) {
                                           return kept.get() == script;
                                       });
        if (script && !owned)
            d->ownedScripts.emplace_back(script);
    }
}

QList<Script*> ScriptManager::getScripts() const
{
    // The caller gets a copy of the list, so it can iterate without the lock while others add
    // scripts.
    std::lock_guard<std::mutex> locker(d->scriptsMutex);
    return d->scripts;
}

Script* ScriptManager::getScript(const QString& name) const
{
    std::lock_guard<std::mutex> locker(d->scriptsMutex);
    return d->scriptsByName.value(name);
}

QStringList ScriptManager::getScriptNames() const
{
    std::lock_guard<std::mutex> locker(d->scriptsMutex);
    return d->scriptsByName.keys();
}

quint64 ScriptManager::getScriptsGeneration() const
{
    std::lock_guard<std::mutex> locker(d->scriptsMutex);
    return d->scriptsGeneration;
}

void ScriptManager::registerEngine(ScriptEngine* engine)
{
    std::lock_guard<std::mutex> locker(d->enginesMutex);
    d->engines.insert(engine);
    // An engine is either in the set when the destructor walks it or finds the flag set here; the
    // shared lock leaves no gap between the two.
    if (d->shuttingDown)
        engine->interrupt();
}

void ScriptManager::unregisterEngine(ScriptEngine* engine)
{
    std::lock_guard<std::mutex> locker(d->enginesMutex);
    d->engines.remove(engine);
}

void ScriptManager::start()
{
    if (started)
        return;
    started = true;
    for (Script* script : getScripts())
        schedulePeriodic(script);
}

// Only the timers end. A periodic run already queued still executes, as its closure holds its own
// text and a share of the busy flag. A later start() schedules the scripts afresh.
void ScriptManager::stop()
{
    started = false;
    for (PeriodicRun& run : d->periodicRuns)
        delete run.timer;
    d->periodicRuns.clear();
}

QStringList ScriptManager::getPeriodicScripts() const
{
    QStringList names;
    for (const PeriodicRun& run : d->periodicRuns)
        names.append(run.script->getName());
    return names;
}

void ScriptManager::schedulePeriodic(Script* script)
{
    // An earlier run of the same name goes even when the new script has no period of its own:
    // replacing a 500 ms script by a command script ends the periodic run. The loop must break
    // after the erase, which invalidates the iterator.
    for (auto it = d->periodicRuns.begin(); it != d->periodicRuns.end(); ++it) {
        if (it->script->getName() == script->getName()) {
            delete it->timer;
            d->periodicRuns.erase(it);
            break;
        }
    }
    if (script->getMode() == Script::Command || script->getPeriod() <= 0)
        return;

    PeriodicRun run;
    run.script = script;
    run.timer = new QTimer(this);
    run.timer->setInterval(script->getPeriod());
    // The worker gets a copy of the text and does not touch the Script object, so a later change
    // of the script takes effect only when it is scheduled again.
    const QString source = script->getScript();
    const std::shared_ptr<std::atomic<bool>> busy = run.busy;
    connect(run.timer, &QTimer::timeout, this, [this, source, busy] {
        // The exchange returns the previous value, so a tick during a run is skipped, not saved
        // up. With a period of 100 ms and a run of 250 ms started at 100, the ticks at 200 and 300
        // do nothing and the one at 400 runs.
        if (busy->exchange(true))
            return;
        d->beginWork();
        const bool queued = d->periodic->submit([source, busy](ScriptEngine& engine) {
            // A periodic script writes every cycle; the audit trail does not record that.
            orvan::WriteOrigin origin;
            origin.recorded = false;
            const orvan::WriteOriginScope scope(origin);
            engine.run(source, QString());
            busy->store(false);
        });
        // The lane does not call taskDone for a task it refuses, so the count is taken back here.
        if (!queued)
            d->endWork();
    });
    run.timer->start();
    d->periodicRuns.push_back(run);
}

// Must be called on the manager's thread: the first call creates the engine there, and it stays
// bound to that thread.
void ScriptManager::runHere(const QString& script, const QString& condition, const QVariant& value)
{
    if (!d->ownEngine)
        d->ownEngine.reset(new ScriptEngine(this));
    d->ownEngine->run(script, condition, value);
}

void ScriptManager::runOnOwnThread(std::function<void()> call)
{
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    // Counted so that waitForIdle also covers requests made by workers. A worker posts while its
    // own run is still counted, so the count cannot touch zero between the two.
    d->beginWork();
    d->ownThreadCalls->post([this, call] {
        call();
        d->endWork();
    });
}

void ScriptManager::runInLane(Lane lane, const QString& script, const QString& condition, const QVariant& value)
{
    // The writes of a script are done for whoever asked for it to run (an operator's touch, or a
    // script): the caller's origin goes with the call.
    const orvan::WriteOrigin origin = orvan::WriteOrigin::current();
    if (lane == OwnThread) {
        runOnOwnThread([this, script, condition, value, origin] {
            const orvan::WriteOriginScope scope(origin);
            runHere(script, condition, value);
        });
        return;
    }
    ScriptLane& worker = lane == Sequential ? *d->sequential : *d->pool;
    d->beginWork();
    if (!worker.submit([script, condition, value, origin](ScriptEngine& engine) {
            const orvan::WriteOriginScope scope(origin);
            engine.run(script, condition, value);
        }))
        d->endWork();
}

void ScriptManager::runCmd(const QString& script, const QString& condition)
{
    runInLane(OwnThread, script, condition);
}

void ScriptManager::runCmdInThreadPool(const QString& script, const QString& condition)
{
    runInLane(ThreadPool, script, condition);
}

void ScriptManager::runCmdSequentially(const QString& script, const QString& condition)
{
    runInLane(Sequential, script, condition);
}

void ScriptManager::runScript(const QString& name)
{
    Script* script = getScript(name);
    if (!script) {
        qCWarning(lcScript).noquote().nospace() << "No global script named \"" << name << "\"";
        return;
    }
    runCmd(script->getScript(), QString());
}

bool ScriptManager::waitForIdle(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    const bool ownThread = QThread::currentThread() == thread();
    std::unique_lock<std::mutex> locker(d->idleMutex);
    while (d->pending > 0) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            return false;
        if (ownThread) {
            // Runs queued runCmd calls, which count as pending work too.
            locker.unlock();
            // The lock must be open here, because the calls run by processEvents end in endWork,
            // which takes the same mutex on this very thread.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            locker.lock();
            // Short slices of at most 5 ms, since a call posted to this thread does not signal the
            // condition; the loop has to come back to process it.
            d->idle.wait_for(locker, std::chrono::milliseconds(qMin<qint64>(left, 5)));
        } else {
            // The remaining time is worked out anew in each round, so early wake-ups do not
            // lengthen the total wait.
            d->idle.wait_for(locker, std::chrono::milliseconds(left));
        }
    }
    return true;
}
