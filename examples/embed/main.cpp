// The least a panel builder writes: the managers, a window with "content", one load.
#include <LegacyProjectParser.h>

#include <alarms/AlarmManager.h>
#include <buzzer/BuzzerHandler.h>
#include <datalogger/DataLoggerManager.h>
#include <devices/IODeviceManager.h>
#include <gui/GUIFactory.h>
#include <gui/GUIManager.h>
#include <gui/ImageProvider.h>
#include <gui/PageManager.h>
#include <scripts/ScriptManager.h>
#include <security/SecurityManager.h>
#include <strings/StringTable.h>
#include <subscriptions/GUISubscriptionManager.h>
#include <subscriptions/SubscriptionManager.h>
#include <tags/TagManager.h>
#include <trend/PersistentTrendManager.h>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTextStream>

using namespace orvan;

// Returns 2 when the argument count is wrong, 1 when no window comes up, and otherwise the exit
// code of the event loop. Locals are destroyed in reverse order, so the loader goes first, then
// the engine with its QML objects, then the managers they refer to, and the application object
// last. Keep the declarations in this order.
int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    // The list includes the program name, so a size of 2 means one project directory was given.
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "usage: orvan-embed PROJECT_DIR\n";
        return 2;
    }

    // The managers outlive the load: the library borrows them and the panel runs on them.
    TagManager tags;
    IODeviceManager devices;
    SubscriptionManager subscriptions;
    GUISubscriptionManager guiSubscriptions;
    ::ScriptManager scripts;
    SecurityManager security;
    StringTable strings;
    AlarmManager alarms;
    DataLoggerManager dataLoggers;
    GUIFactory guiFactory;
    GUIManager guiManager;
    PageManager pages;
    PersistentTrendManager trends;
    scripts.setTagManager(&tags);
    // Requests reach these on this thread, whichever thread the script runs on.
    QObject::connect(&scripts, &::ScriptManager::openPageRequested, &pages, &PageManager::openPage);
    QObject::connect(&scripts, &::ScriptManager::closePageRequested, &pages, &PageManager::closePage);
    // The signal carries the page type as a plain int, which the lambda turns back into
    // Page::Type. Naming pages as the context object also ends the connection when pages is
    // destroyed.
    QObject::connect(&scripts, &::ScriptManager::openPageByIndexRequested, &pages,
                     [&pages](int index, int type) { pages.openPageByIndex(index, Page::Type(type)); });
    QObject::connect(&scripts, &::ScriptManager::closePageByIndexRequested, &pages,
                     [&pages](int index, int type) { pages.closePageByIndex(index, Page::Type(type)); });
    QObject::connect(&security, &SecurityManager::runCmd, &scripts, &::ScriptManager::runCmd);
    QObject::connect(&pages, &PageManager::runCmd, &scripts, &::ScriptManager::runCmd);

    QQmlApplicationEngine engine;
    // The loader is given this same pointer further down, so it must not be deleted here.
    auto* images = new ImageProvider; // owned by the engine
    engine.addImageProvider(QStringLiteral("bitmaps"), images);
    // Set before the load, so that bindings in Window.qml find the name when they are first
    // evaluated.
    engine.rootContext()->setContextProperty(QStringLiteral("Buzzer"), BuzzerHandler::instance());
    guiFactory.setEngine(&engine);
    engine.load(QUrl(QStringLiteral("qrc:/Window.qml")));
    // A failed load leaves the list of root objects empty, and value(0) then gives null instead of
    // asserting. A root that is not a QQuickWindow also becomes null through the cast.
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    window->show();

    LegacyProjectParser loader(&engine);
    loader.setTagManager(&tags);
    loader.setIODeviceManager(&devices);
    loader.setSubscriptionManager(&subscriptions);
    loader.setGUISubscriptionManager(&guiSubscriptions);
    loader.setScriptManager(&scripts);
    loader.setSecurityManager(&security);
    loader.setStringTable(&strings);
    loader.setAlarmManager(&alarms);
    loader.setDataLoggerManager(&dataLoggers);
    loader.setGUIFactory(&guiFactory);
    loader.setGUIManager(&guiManager);
    loader.setPageManager(&pages);
    loader.setImageProvider(images);
    loader.setPersistentTrendManager(&trends);
    // Comes after all the setters, since the loader works on the managers it was handed.
    loader.parse(app.arguments().at(1));
    scripts.start();

    // Flushed before exec blocks, so a program reading the output through a pipe gets the line
    // while the panel runs.
    QTextStream(stdout) << "Project " << loader.getUuid().toString(QUuid::WithoutBraces)
                        << " loaded, showing page \"" << pages.currentPageName() << "\"\n"
                        << Qt::flush;
    return app.exec();
}
