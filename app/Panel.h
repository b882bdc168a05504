#pragma once

#include "LoadReport.h"
#include "ProjectReferences.h"

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QQmlApplicationEngine>
#include <QStringList>

#include <memory>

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
class PersistentTrendManager;
class SecurityManager;
class StringTable;
class SubscriptionManager;
class TagManager;

// The panel: the runtime managers, the QML engine with the window, and one project load.
class Panel : public QObject
{
    Q_OBJECT

public:
    explicit Panel(QObject* parent = nullptr);
    ~Panel() override;

    // Loads the window and then the project; false when the window itself could not be made.
    bool createWindow();
    void showWindow();
    void load(const QString& projectDirectory);
    // Builds a page of the loaded project again from its changed file, in place. False when
    // it was not rebuilt: problems then says why (the new file's diagnostics, with file and
    // line), and the old page stays.
    bool reloadPage(const QString& fileName, QStringList* problems);
    // Starts what runs once a project is up: periodic scripts.
    void start();

    bool openPage(const QString& name);
    // Where the tag servers listen and the token that lets their clients write; before start().
    void setServerAccess(const QHostAddress& listenAddress, const QByteArray& token);
    // Writes the text to the tag of that full name, converted by the tag's type; false with
    // the reason when there is no such tag or the tag refuses the value.
    bool writeTag(const QString& name, const QString& value, QString& error);
    bool saveScreenshot(const QString& fileName);

    const LoadReport& report() const { return loadReport; }
    QStringList warnings() const { return collectedWarnings; }
    void addWarning(const QString& text);
    // Whether warnings also go to the window's notification banner (not on screenshots,
    // where the banner would cover the page).
    void setBannerEnabled(bool enabled) { bannerEnabled = enabled; }
    QJsonObject counts() const;
    QJsonObject objectsByKind() const;
    QString uuid() const { return projectUuid; }

    // For a check: go on after a stopping step, so one run finds every problem.
    void setContinueAfterStop(bool enabled) { continueAfterStop = enabled; }
    bool continuesAfterStop() const { return continueAfterStop; }
    // For a report: list the project's cross-file references after the load.
    void setCheckReferences(bool enabled) { checkReferences = enabled; }
    const QList<ProjectReferences::Reference>& references() const { return projectReferences; }
    double referencesMilliseconds() const { return referencesTime; }

    QQmlApplicationEngine* engine() { return &qmlEngine; }
    const DataLoggerManager& dataLoggers() const { return *dataLoggerManager; }

private:
    void wireRuntime();
    // The general-purpose server and system variable files, which the loader does not read:
    // each a step of the report, its failure a warning like the loader's.
    void loadServerFiles(const QString& projectDirectory);
    template<typename Parser>
    void runServerFileStep(const QString& projectDirectory, const QString& step, const QString& pattern,
                           Parser& parser);

    std::unique_ptr<TagManager> tagManager;
    std::unique_ptr<IODeviceManager> ioDeviceManager;
    std::unique_ptr<SubscriptionManager> subscriptionManager;
    std::unique_ptr<GUISubscriptionManager> guiSubscriptionManager;
    std::unique_ptr<::ScriptManager> scriptManager;
    std::unique_ptr<SecurityManager> securityManager;
    std::unique_ptr<StringTable> stringTable;
    std::unique_ptr<AlarmManager> alarmManager;
    std::unique_ptr<DataLoggerManager> dataLoggerManager;
    std::unique_ptr<GUIFactory> guiFactory;
    std::unique_ptr<GUIManager> guiManager;
    std::unique_ptr<PageManager> pageManager;
    std::unique_ptr<PersistentTrendManager> persistentTrendManager;
    ImageProvider* imageProvider = nullptr; // owned by the QML engine
    QQmlApplicationEngine qmlEngine;
    // Kept after the load: pages are parsed again with what the load gave their parsers.
    std::unique_ptr<LegacyProjectParser> loader;
    LoadReport loadReport;
    QStringList collectedWarnings;
    QString projectUuid;
    bool bannerEnabled = true;
    QHostAddress serverListenAddress = QHostAddress::LocalHost;
    QByteArray serverToken;
    bool continueAfterStop = false;
    bool checkReferences = false;
    QList<ProjectReferences::Reference> projectReferences;
    double referencesTime = 0;
};

} // namespace orvan
