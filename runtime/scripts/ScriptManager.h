#pragma once

#include <orvan/OrvanExport.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class Script;

namespace orvan {
class IODeviceManager;
class ScriptEngine;
class SecurityManager;
class TagManager;
}

// Runs the project's scripts in JavaScript engines that offer the host objects `tag`, `page`,
// `system`, `keyboard` and `security`. Three ways to run a script text:
// - runCmd: on the manager's thread (a call from another thread is queued to it);
// - runCmdInThreadPool: on one of a few worker threads, away from the GUI thread;
// - runCmdSequentially: on one dedicated worker, in the order the calls arrive.
// Global scripts with a period run periodically on their own worker once start() is called.
// Every thread has its own engine; page and keyboard requests leave as signals, always emitted on
// the manager's thread (requests from workers wait there until its event loop runs), which the
// application connects to the page manager and the keyboard.
class ORVAN_EXPORT ScriptManager : public QObject
{
    Q_OBJECT

public:
    explicit ScriptManager(QObject* parent = nullptr);
    // Interrupts running scripts, drops queued ones and joins the workers.
    ~ScriptManager() override;

    // Set once before scripts run.
    void setTagManager(orvan::TagManager* tagManager);
    orvan::TagManager* getTagManager() const;
    // The device registry that `system.deviceStatus(name)` asks; set once before scripts run.
    void setDeviceManager(orvan::IODeviceManager* deviceManager);
    orvan::IODeviceManager* getDeviceManager() const;
    // The users that `security.login(name, password)` and the other security calls reach;
    // set once before scripts run.
    void setSecurityManager(orvan::SecurityManager* securityManager);
    orvan::SecurityManager* getSecurityManager() const;

    // Registers a global script (not owned); a later script with the same name replaces the
    // earlier one. Scripts that are not command scripts and have a period run periodically
    // once started.
    void addScript(Script& script);
    QList<Script*> getScripts() const;
    // Takes the scripts over (global and command scripts alike): they are deleted with the
    // manager, after every worker has stopped.
    void adoptScripts(const QList<Script*>& scripts);
    // Safe from any thread; null for an unknown name.
    Script* getScript(const QString& name) const;

    // Starts the periodic global scripts (after the load); stop() halts them.
    void start();
    void stop();
    bool isStarted() const { return started; }
    QStringList getPeriodicScripts() const;

    // Waits until every queued or running script of all three kinds has finished and the
    // requests of workers have been emitted, processing events when called on the manager's
    // thread. Not to be called from a script.
    bool waitForIdle(int timeoutMs = 30000);

    // Where a script runs: the three run operations below, in order.
    enum Lane { OwnThread, ThreadPool, Sequential };
    // Runs the script as the lane's run operation does, with the value given to it as the
    // argument `value` (an invalid value gives no argument). Tag writes of entered or stored
    // values go this way, so the value reaches the tag as it is and never as script text.
    void runInLane(Lane lane, const QString& script, const QString& condition, const QVariant& value = QVariant());

public slots:
    void runCmd(const QString& script, const QString& condition);
    void runCmdInThreadPool(const QString& script, const QString& condition);
    void runCmdSequentially(const QString& script, const QString& condition);
    // Runs the global script of that name like runCmd; unknown names are warned about.
    void runScript(const QString& name);

signals:
    void openPageRequested(const QString& name);
    void closePageRequested(const QString& name);
    // Page numbers of the page list, type 0 base page and 1 popup (system data scripts).
    void openPageByIndexRequested(int index, int type);
    void closePageByIndexRequested(int index, int type);
    void openPopupByIndexRequested(int index, int x, int y);
    void keyEventRequested(int key);

private:
    friend class orvan::ScriptEngine;
    struct Private;

    void runHere(const QString& script, const QString& condition, const QVariant& value);
    // Runs the call now on the manager's thread, or queues it there from any other thread.
    void runOnOwnThread(std::function<void()> call);
    void schedulePeriodic(Script* script);

    // For the engines: names of the global scripts, and a counter that changes with them.
    QStringList getScriptNames() const;
    quint64 getScriptsGeneration() const;
    void registerEngine(orvan::ScriptEngine* engine);
    void unregisterEngine(orvan::ScriptEngine* engine);

    std::unique_ptr<Private> d;
    bool started = false;
};
