#pragma once

#include <orvan/OrvanExport.h>

#include "LoadReport.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

class QQmlApplicationEngine;
class ScriptManager;

namespace orvan {

class AlarmManager;
class DataLoggerManager;
class GUIFactory;
class GUIManager;
class GUISubscriptionManager;
class ImageProvider;
class IODeviceManager;
class LegacyProjectParser;
class PageManager;
class PanelLanguage;
class PersistentTrendManager;
class SecurityManager;
class StringTable;
class SubscriptionManager;
class TagManager;

// A panel's runtime: the managers, the QML engine the pages live in, one project load, and
// the start and stop of what runs once the project is up (scripts, devices, servers,
// storage), in order.
//
//     orvan::Runtime runtime;
//     runtime.engine()->load(QUrl("qrc:/Window.qml"));   // the window with "content"
//     runtime.load(projectDirectory);
//     runtime.start();
//     ...
//     runtime.stop();                                     // also done by the destructor
//
// All calls on the GUI thread.
class ORVAN_EXPORT Runtime : public QObject
{
    Q_OBJECT

public:
    explicit Runtime(QObject* parent = nullptr);
    // Stops first (see stop()).
    ~Runtime() override;

    // --- Settings, before start() ----------------------------------------------------------

    // Where every server listens (tag servers and Modbus servers); the loopback address
    // unless set.
    void setListenAddress(const QHostAddress& address) { serverListenAddress = address; }
    QHostAddress listenAddress() const { return serverListenAddress; }
    // The token that lets tag server clients write; empty (the default) lets none write.
    void setServerToken(const QByteArray& value) { token = value; }
    QByteArray serverToken() const { return token; }
    // The masters the Modbus servers let in, as address and prefix length; empty (the
    // default) lets in any that reach the listen address.
    void setModbusAllowList(const QList<QPair<QHostAddress, int>>& subnets) { modbusAllowList = subnets; }
    // Keeps the history (alarm events, logged data, trends, retained tags) under the folder,
    // one subfolder per medium (internal, usb, sd) as orvan-hmi does under its data folder,
    // in SQLite files, or with a "postgresql://" URL on that server. Before load(), which
    // reads the history back. Without it the history is the storage's process-wide settings
    // (none unless the application set them): nothing outlives the process.
    void setStorageDirectory(const QString& directory, const QString& databaseUrl = QString());

    // --- Load ------------------------------------------------------------------------------

    // The engine in which the loader builds the pages. Load a window into it before load():
    // a QQuickWindow with an item named "content" and the functions setProgressBarVisible()
    // and setProgressBar().
    QQmlApplicationEngine* engine() const { return qmlEngine.get(); }

    // For a check: go on after a stopping step, so one load finds every problem.
    void setContinueAfterStop(bool enabled) { continueAfterStop = enabled; }
    bool continuesAfterStop() const { return continueAfterStop; }
    // For a panel: the start page is shown before the other pages are read (see
    // LegacyProjectParser::setShowStartPageFirst); a later page that fails goes to the handler.
    void setShowStartPageFirst(bool enabled) { startPageFirst = enabled; }
    void setLaterPageFailureHandler(std::function<void(const LoadReport&)> handler)
    {
        laterPageFailed = std::move(handler);
    }

    // Loads the project directory into the managers and opens its start page; true when the
    // load completed. Once per runtime. What went wrong is in report() and in the log.
    bool load(const QString& projectDirectory);
    const LoadReport& report() const { return loadReport; }
    // Null before load(). The loader stays while the runtime does: it builds the pages of
    // multi page links when they are first shown, and rebuilds a changed page.
    LegacyProjectParser* loader() const { return projectLoader.get(); }
    QUuid projectUuid() const;

    // --- Run -------------------------------------------------------------------------------

    // Starts every step in order: the tag servers' address and token, the periodic scripts,
    // the device status tags, the devices (polling and serving), then the steps added with
    // addStep(). Devices talk only from here on, never during the load. Once; a stopped
    // runtime does not start again.
    void start();
    // Stops the started steps in reverse order (devices and servers closed, scripts stopped
    // and their runs finished), then writes what storage holds and closes its media. Safe to
    // call more than once, and without start(); nothing logged before it is lost.
    void stop();
    bool isRunning() const { return running; }

    // A step of its own that start() runs after the built-in ones and stop() before them,
    // for example a client that publishes tags. Before start(); either function may be empty.
    void addStep(const QString& name, std::function<void()> start, std::function<void()> stop = {});
    // The steps' names in start order.
    QStringList stepNames() const;

    // --- The managers, owned by the runtime and valid while it is ---------------------------

    TagManager* tagManager() const { return tags.get(); }
    IODeviceManager* ioDeviceManager() const { return devices.get(); }
    SubscriptionManager* subscriptionManager() const { return subscriptions.get(); }
    GUISubscriptionManager* guiSubscriptionManager() const { return guiSubscriptions.get(); }
    ::ScriptManager* scriptManager() const { return scripts.get(); }
    SecurityManager* securityManager() const { return security.get(); }
    StringTable* stringTable() const { return strings.get(); }
    AlarmManager* alarmManager() const { return alarms.get(); }
    DataLoggerManager* dataLoggerManager() const { return dataLoggers.get(); }
    GUIFactory* guiFactory() const { return factory.get(); }
    GUIManager* guiManager() const { return guiObjects.get(); }
    PageManager* pageManager() const { return pages.get(); }
    PersistentTrendManager* persistentTrendManager() const { return trends.get(); }
    ImageProvider* imageProvider() const { return images; }

signals:
    // After every step started.
    void started();
    // Before the first step stops.
    void stopping();

private:
    struct Step
    {
        QString name;
        std::function<void()> start;
        std::function<void()> stop;
    };

    void connectScriptRequests();
    void addBuiltInSteps();
    void configureLoader();
    // The general-purpose server and system variable files, read after the loader's steps:
    // each a step of the report, its failure a warning like the loader's.
    void loadServerFiles(const QString& projectDirectory);
    template<typename Parser>
    void runServerFileStep(const QString& projectDirectory, const QString& step, const QString& pattern,
                           Parser& parser);
    void applyServerAccess();

    // Declared in the order they may go: the engine (with the window and the pages) and the
    // loader go before the managers, scripts before the tags they use.
    std::unique_ptr<TagManager> tags;
    std::unique_ptr<IODeviceManager> devices;
    std::unique_ptr<SubscriptionManager> subscriptions;
    std::unique_ptr<GUISubscriptionManager> guiSubscriptions;
    std::unique_ptr<::ScriptManager> scripts;
    std::unique_ptr<SecurityManager> security;
    std::unique_ptr<StringTable> strings;
    std::unique_ptr<AlarmManager> alarms;
    std::unique_ptr<DataLoggerManager> dataLoggers;
    std::unique_ptr<GUIFactory> factory;
    std::unique_ptr<GUIManager> guiObjects;
    std::unique_ptr<PageManager> pages;
    std::unique_ptr<PersistentTrendManager> trends;
    ImageProvider* images = nullptr; // owned by the engine
    std::unique_ptr<QQmlApplicationEngine> qmlEngine;
    std::unique_ptr<LegacyProjectParser> projectLoader;
    // The language of the keypads' and keyboards' own texts.
    std::unique_ptr<PanelLanguage> language;

    LoadReport loadReport;
    QList<Step> steps;
    int startedSteps = 0;
    bool running = false;
    bool stopped = false;
    bool continueAfterStop = false;
    bool startPageFirst = false;
    std::function<void(const LoadReport&)> laterPageFailed;
    QHostAddress serverListenAddress = QHostAddress::LocalHost;
    QByteArray token;
    QList<QPair<QHostAddress, int>> modbusAllowList;
    QString storageDirectory;
    QString storageDatabaseUrl;
};

} // namespace orvan
