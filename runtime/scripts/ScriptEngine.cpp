/*
 * Evaluates project scripts in a QJSEngine whose global object carries the host objects tag, page,
 * system, keyboard and security. run() brings the callable global scripts up to date, checks the
 * condition and then evaluates the script, which can come back in through system.runScript and
 * runGlobal() on the same engine. Page and key requests are handed to the manager's thread as
 * signals, while tag, device and security calls are made directly from the running script.
 * Failures inside host calls become JavaScript exceptions, and those a script does not catch end
 * as a warning in run().
 */
#include "scripts/ScriptEngine.h"

#include "devices/IODeviceManager.h"
#include "scripts/Script.h"
#include "scripts/ScriptManager.h"
#include "security/AuditTrail.h"
#include "security/SecurityManager.h"
#include "security/WriteOrigin.h"
#include "tags/Tag.h"
#include "tags/TagManager.h"

#include <mutex>

namespace orvan {

Q_LOGGING_CATEGORY(lcScript, "orvan.script")

namespace {

// Deep enough for real helper chains, shallow enough to stop a program that runs itself
// before the native stack runs out.
constexpr int MaxRunScriptDepth = 32;

// The start of a script, for warnings: its first line, shortened.
QString excerpt(const QString& script)
{
    QString text = script.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    // A first line of 80 characters becomes its first 57 plus three dots, 60 in all.
    if (text.size() > 60)
        text = text.left(57) + QStringLiteral("...");
    return text;
}

void warnError(const char* what, const QJSValue& error, const QString& script)
{
    qCWarning(lcScript).noquote().nospace()
        << what << " at line " << error.property(QStringLiteral("lineNumber")).toInt() << ": "
        << error.toString() << " in \"" << excerpt(script) << "\"";
}

// Engines are set up and torn down one at a time: set-up reads the C library's time zone, whose
// own lock ThreadSanitizer cannot see, and nothing is gained by doing it in parallel.
std::mutex& engineLifecycleMutex()
{
    // A function-local static is initialized once even when several threads get here first at the
    // same time.
    static std::mutex mutex;
    return mutex;
}

// A name a script can call as Name(): ASCII letters, digits, "_" and "$", not starting with a
// digit.
bool isIdentifier(const QString& name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    for (const QChar c : name) {
        // isLetterOrNumber() also accepts letters outside ASCII, hence the separate test. "Pump_1"
        // passes; "1st" and "pump-2" do not.
        const bool ascii = c.unicode() < 128;
        if (!ascii || !(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')))
            return false;
    }
    return true;
}

} // namespace

// Having a parent keeps the host object owned by C++; newQObject would otherwise let the garbage
// collector delete it.
ScriptHost::ScriptHost(ScriptEngine* engine)
    : QObject(engine)
    , engine(engine)
{
}

// Emits a manager signal on the manager's thread. The arguments are captured by value, so they
// stay valid if the call runs after the script has moved on.
template<typename Signal, typename... Args>
void ScriptHost::request(Signal signal, Args... args) const
{
    ::ScriptManager* manager = engine->getManager();
    engine->runOnManagerThread([manager, signal, args...] { (manager->*signal)(args...); });
}

// throwError() only marks the exception for the engine and C++ carries on, so callers must still
// handle the null result. A missing tag manager is reported as an unknown tag as well.
Tag* TagHost::findTag(const QString& name) const
{
    TagManager* tagManager = engine->getManager()->getTagManager();
    Tag* tag = tagManager ? tagManager->getTag(name) : nullptr;
    if (!tag)
        engine->getJSEngine().throwError(QStringLiteral("Unknown tag \"%1\"").arg(name));
    return tag;
}

QVariant TagHost::getTag(const QString& name) const
{
    Tag* tag = findTag(name);
    return tag ? tag->getValue() : QVariant();
}

bool TagHost::setTag(const QString& name, const QVariant& value) const
{
    Tag* tag = findTag(name);
    // Goes through AuditTrail with the current write origin instead of straight to the tag. For an
    // unknown tag the write is skipped and the exception is already pending.
    return tag && AuditTrail::instance()->writeTag(*tag, value, WriteOrigin::current());
}

void PageHost::openPage(const QString& name) const
{
    request(&::ScriptManager::openPageRequested, name);
}

void PageHost::closePage(const QString& name) const
{
    request(&::ScriptManager::closePageRequested, name);
}

void PageHost::openPageByIndex(int index, int type) const
{
    request(&::ScriptManager::openPageByIndexRequested, index, type);
}

void PageHost::closePageByIndex(int index, int type) const
{
    request(&::ScriptManager::closePageByIndexRequested, index, type);
}

void PageHost::openPopupByIndex(int index, int x, int y) const
{
    request(&::ScriptManager::openPopupByIndexRequested, index, x, y);
}

QJSValue SystemHost::runScript(const QString& name) const
{
    return engine->runGlobal(name);
}

int SystemHost::deviceStatus(const QString& name) const
{
    const orvan::IODeviceManager* devices = engine->getManager()->getDeviceManager();
    // -1 stands for having no device manager.
    return devices ? devices->deviceStatus(name) : -1;
}

void KeyboardHost::sendKeyEvent(int key) const
{
    request(&::ScriptManager::keyEventRequested, key);
}

// Without a security manager login fails, logout does nothing, and the user and level read as
// empty and 0.
bool SecurityHost::login(const QString& name, const QString& password) const
{
    orvan::SecurityManager* security = engine->getManager()->getSecurityManager();
    return security && security->login(name, password);
}

void SecurityHost::logout() const
{
    if (orvan::SecurityManager* security = engine->getManager()->getSecurityManager())
        security->logout();
}

QString SecurityHost::currentUser() const
{
    const orvan::SecurityManager* security = engine->getManager()->getSecurityManager();
    return security ? security->currentUserName() : QString();
}

int SecurityHost::currentLevel() const
{
    const orvan::SecurityManager* security = engine->getManager()->getSecurityManager();
    return security ? security->currentLevel() : 0;
}

ScriptEngine::ScriptEngine(ScriptManager* manager)
    : manager(manager)
{
    std::lock_guard<std::mutex> locker(engineLifecycleMutex());
    jsEngine.reset(new QJSEngine);
    QJSValue global = jsEngine->globalObject();
    global.setProperty(QStringLiteral("tag"), jsEngine->newQObject(new TagHost(this)));
    global.setProperty(QStringLiteral("page"), jsEngine->newQObject(new PageHost(this)));
    global.setProperty(QStringLiteral("system"), jsEngine->newQObject(new SystemHost(this)));
    global.setProperty(QStringLiteral("keyboard"), jsEngine->newQObject(new KeyboardHost(this)));
    global.setProperty(QStringLiteral("security"), jsEngine->newQObject(new SecurityHost(this)));
    // The name is bound as an argument, never spliced into source text.
    programFactory = jsEngine->evaluate(QStringLiteral(
        "(function (name) { return function () { return system.runScript(name); }; })"));
    // Registered last, when the globals and programFactory are in place, so the manager gets a
    // finished engine.
    manager->registerEngine(this);
}

ScriptEngine::~ScriptEngine()
{
    // Comes before the teardown because interrupt() uses jsEngine without checking that it still
    // exists.
    manager->unregisterEngine(this);
    std::lock_guard<std::mutex> locker(engineLifecycleMutex());
    // Released while its engine still exists, since the value refers to that engine's heap.
    programFactory = QJSValue();
    jsEngine.reset();
}

void ScriptEngine::runOnManagerThread(std::function<void()> call)
{
    manager->runOnOwnThread(std::move(call));
}

// QJSEngine allows this call from another thread, which is how an endless loop can be stopped. The
// flag stays set, so later calls of run() return false at once.
void ScriptEngine::interrupt()
{
    jsEngine->setInterrupted(true);
}

// Global scripts with a plain identifier as name can also be called as functions, Name(),
// as the editor's scripts do; names the engine already knows (host objects, built-ins) are
// left alone.
void ScriptEngine::installPrograms()
{
    // Read before the names: if the scripts change in between, the older number is remembered and
    // the next run installs again.
    const quint64 generation = manager->getScriptsGeneration();
    if (generation == programsGeneration)
        return;
    programsGeneration = generation;
    QJSValue global = jsEngine->globalObject();
    const QStringList names = manager->getScriptNames();
    for (const QString& name : names) {
        if (!isIdentifier(name))
            continue;
        // A script named "tag" is skipped because the host object holds that name; a name
        // installed here earlier passes and gets a fresh function.
        if (global.hasProperty(name) && !installedPrograms.contains(name))
            continue;
        // The function holds only the name and looks the script up at each call, so it runs the
        // source the manager has at that time.
        global.setProperty(name, programFactory.call({QJSValue(name)}));
        installedPrograms.insert(name);
    }
}

// False means an error or an interrupted engine. A condition that evaluates to false skips the
// script and still returns true, and an empty condition lets it run.
bool ScriptEngine::run(const QString& script, const QString& condition, const QVariant& value)
{
    if (jsEngine->isInterrupted())
        return false;
    // Cleared so that a message left from an earlier run is not mistaken for one being passed up
    // in this run.
    nestedError.clear();
    installPrograms();
    if (!condition.isEmpty()) {
        const QJSValue result = jsEngine->evaluate(condition);
        if (result.isError()) {
            // An interrupt also surfaces as an error result; it was asked for, so it gets no
            // warning.
            if (!jsEngine->isInterrupted())
                warnError("Condition error", result, condition);
            return false;
        }
        if (!result.toBool())
            return true;
    }
    // An invalid QVariant means there is no value to pass. The script is then evaluated at global
    // scope, where its var declarations outlive the run; inside the wrapper function they are
    // local.
    const QJSValue result = value.isValid() ? callWithValue(script, value) : jsEngine->evaluate(script);
    if (result.isError()) {
        if (!jsEngine->isInterrupted())
            warnError("Script error", result, script);
        return false;
    }
    return true;
}

QJSValue ScriptEngine::callWithValue(const QString& script, const QVariant& value)
{
    // The line break before the closing brace keeps a trailing // comment in the script from
    // swallowing it. A syntax error shows up here, before anything has run.
    QJSValue function =
        jsEngine->evaluate(QStringLiteral("(function (value) {\n") + script + QStringLiteral("\n})"));
    if (function.isError())
        return function;
    return function.call({ jsEngine->toScriptValue(value) });
}

// Runs inside the calling script and returns its result. On failure it raises a JavaScript
// exception and returns an undefined value that the caller never sees.
QJSValue ScriptEngine::runGlobal(const QString& name)
{
    Script* script = manager->getScript(name);
    if (!script) {
        jsEngine->throwError(QStringLiteral("Unknown script \"%1\"").arg(name));
        return QJSValue();
    }
    // Counts the nested runs in progress: depths 0 to 31 may start another, so the 33rd level gets
    // the RangeError.
    if (depth >= MaxRunScriptDepth) {
        jsEngine->throwError(QJSValue::RangeError,
                          QStringLiteral("Script \"%1\" nested too deeply").arg(name));
        return QJSValue();
    }
    ++depth;
    const QJSValue result = jsEngine->evaluate(script->getScript());
    // Reached after a failing script too, because evaluate() reports errors as values and not as
    // C++ exceptions.
    --depth;
    if (result.isError()) {
        // An error from a nested program already names the innermost script; pass it on.
        const QString message = result.property(QStringLiteral("message")).toString();
        if (message != nestedError) {
            nestedError = QStringLiteral("in script \"%1\" at line %2: %3")
                              .arg(name)
                              .arg(result.property(QStringLiteral("lineNumber")).toInt())
                              .arg(result.toString());
        }
        jsEngine->throwError(nestedError);
        return QJSValue();
    }
    return result;
}

} // namespace orvan
