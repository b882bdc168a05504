#pragma once

#include <QJSEngine>
#include <QJSValue>
#include <QLoggingCategory>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class ScriptManager;

namespace orvan {

const QLoggingCategory& lcScript();

class ScriptEngine;
class Tag;

// The host objects a script sees as `tag`, `page`, `system` and `keyboard`. Each engine has
// its own set, living in the engine's thread; what they reach (tags, the manager's signals
// and script table) is safe to use from any thread.
class ScriptHost : public QObject
{
    Q_OBJECT
public:
    explicit ScriptHost(ScriptEngine* engine);

protected:
    // Emits the manager's request signal on the manager's thread, whichever thread runs the
    // script.
    template<typename Signal, typename... Args>
    void request(Signal signal, Args... args) const;

    ScriptEngine* engine;
};

class TagHost : public ScriptHost
{
    Q_OBJECT
public:
    using ScriptHost::ScriptHost;
    // Throws a script error for a tag that does not exist.
    Q_INVOKABLE QVariant getTag(const QString& name) const;
    // False when the tag cannot take the value (the tag warns about it).
    Q_INVOKABLE bool setTag(const QString& name, const QVariant& value) const;

private:
    // Null, with a script error thrown, for a name no tag has.
    Tag* findTag(const QString& name) const;
};

class PageHost : public ScriptHost
{
    Q_OBJECT
public:
    using ScriptHost::ScriptHost;
    Q_INVOKABLE void openPage(const QString& name) const;
    Q_INVOKABLE void closePage(const QString& name) const;
    // Pages by their number in the page list; type 0 is a base page, 1 a popup.
    Q_INVOKABLE void openPageByIndex(int index, int type) const;
    Q_INVOKABLE void closePageByIndex(int index, int type) const;
    // Opens the popup of that number at x, y.
    Q_INVOKABLE void openPopupByIndex(int index, int x, int y) const;
};

class SystemHost : public ScriptHost
{
    Q_OBJECT
public:
    using ScriptHost::ScriptHost;
    // Runs the global script of that name in the calling engine and gives its result.
    Q_INVOKABLE QJSValue runScript(const QString& name) const;
    // The error code of the named device (docs/device-error-codes.md): 0 while it works,
    // -1 for a name no device has.
    Q_INVOKABLE int deviceStatus(const QString& name) const;
};

class KeyboardHost : public ScriptHost
{
    Q_OBJECT
public:
    using ScriptHost::ScriptHost;
    Q_INVOKABLE void sendKeyEvent(int key) const;
};

// Logins from scripts, for a project's own login and logout buttons. Without a security
// manager nobody can log in and the level is 0.
class SecurityHost : public ScriptHost
{
    Q_OBJECT
public:
    using ScriptHost::ScriptHost;
    Q_INVOKABLE bool login(const QString& name, const QString& password) const;
    Q_INVOKABLE void logout() const;
    // Empty when nobody is logged in.
    Q_INVOKABLE QString currentUser() const;
    Q_INVOKABLE int currentLevel() const;
};

// One JavaScript engine with the host objects installed. It must be created, used and
// destroyed on one thread; the script manager keeps one per thread that runs scripts.
// Global state (variables a script declares) stays in the engine between runs.
class ScriptEngine : public QObject
{
    Q_OBJECT
public:
    explicit ScriptEngine(ScriptManager* manager);
    ~ScriptEngine() override;

    ScriptManager* getManager() const { return manager; }
    QJSEngine& getJSEngine() { return *jsEngine; }

    // Runs the condition (when not empty) and, when it is true, the script. An error in either
    // is logged as one warning; returns whether the script ran without error. A valid value is
    // given to the script as the argument `value` (the script runs as a function's body), so
    // that what an operator entered or a file holds never becomes script text.
    bool run(const QString& script, const QString& condition, const QVariant& value = QVariant());

    // Evaluates a global script by name for system.runScript and program calls; a failure is
    // thrown as a script error into the calling script.
    QJSValue runGlobal(const QString& name);

    // Runs the call on the manager's thread: now when this is it, else queued there.
    void runOnManagerThread(std::function<void()> call);

    // Stops a running evaluation from any thread; further runs are refused.
    void interrupt();

private:
    void installPrograms();
    QJSValue callWithValue(const QString& script, const QVariant& value);

    ScriptManager* manager;
    std::unique_ptr<QJSEngine> jsEngine;
    QJSValue programFactory;
    QSet<QString> installedPrograms;
    quint64 programsGeneration = 0;
    int depth = 0;
    QString nestedError;
};

} // namespace orvan
