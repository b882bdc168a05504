#pragma once

#include "LoadReport.h"
#include "ProjectReferences.h"

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QQmlApplicationEngine>
#include <QStringList>

#include <memory>

namespace orvan {

class DataLoggerManager;
class IdleLogout;
class IndicatorPlacement;
class Notifications;
class OperatorNotices;
class Runtime;

// The panel: the runtime (managers, QML engine, one project load, start and stop) with the
// window and the load report.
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
    // Starts what runs once a project is up: the runtime's steps (scripts, devices, servers).
    void start();
    // Stops it and writes what storage holds (Runtime::stop()); also done by the destructor.
    // Nothing logged before the call is lost.
    void stop();

    bool openPage(const QString& name);
    // Where the tag servers listen and the token that lets their clients write; before start().
    void setServerAccess(const QHostAddress& listenAddress, const QByteArray& token);
    // The masters the Modbus servers let in (empty: any); before start().
    void setModbusAllowList(const QList<QPair<QHostAddress, int>>& subnets);
    // Writes the text to the tag of that full name, converted by the tag's type; false with
    // the reason when there is no such tag or the tag refuses the value.
    bool writeTag(const QString& name, const QString& value, QString& error);
    bool saveScreenshot(const QString& fileName);
    // Seconds without touches after which the user is logged out; 0 never.
    void setIdleLogoutSeconds(int seconds);

    const LoadReport& report() const;
    QStringList warnings() const { return collectedWarnings; }
    // Thread-safe. The warning is collected for the report and, in a window, goes to the
    // author's log.
    void addWarning(const QString& text);
    // Whether warnings also go to the window's log view (not for reports and screenshots).
    void setBannerEnabled(bool enabled) { bannerEnabled = enabled; }
    // Replaces the page by the fault screen: the problems of the load report, and the reason
    // given, if any.
    void showFault(const QString& reason = QString());
    // The operator's notifications and the author's log that the window shows.
    Notifications& notifications() { return *operatorNotifications; }
    Notifications& log() { return *authorLog; }
    QJsonObject counts() const;
    QJsonObject objectsByKind() const;
    QString uuid() const { return projectUuid; }

    // For a check: go on after a stopping step, so one run finds every problem.
    void setContinueAfterStop(bool enabled);
    bool continuesAfterStop() const;
    // For a window: the start page shows before the other pages are read; a later page that
    // fails reaches the operator's notifications and the author's log.
    void setShowStartPageFirst(bool enabled);
    // For a report: list the project's cross-file references after the load.
    void setCheckReferences(bool enabled) { checkReferences = enabled; }
    const QList<ProjectReferences::Reference>& references() const { return projectReferences; }
    double referencesMilliseconds() const { return referencesTime; }

    QQmlApplicationEngine* engine();
    const DataLoggerManager& dataLoggers() const;
    Runtime* runtime() const { return panelRuntime.get(); }

private:
    void reportLaterPage(const LoadReport& pageReport);

    // Before the runtime, whose engine shows them: they go after it.
    std::unique_ptr<Notifications> operatorNotifications;
    std::unique_ptr<Notifications> authorLog;
    std::unique_ptr<OperatorNotices> operatorNotices;
    std::unique_ptr<Runtime> panelRuntime;
    std::unique_ptr<IdleLogout> idleLogout;
    std::unique_ptr<IndicatorPlacement> indicatorPlacement;
    QStringList collectedWarnings;
    QString projectUuid;
    bool bannerEnabled = true;
    bool checkReferences = false;
    QList<ProjectReferences::Reference> projectReferences;
    double referencesTime = 0;
};

} // namespace orvan
