#pragma once

// One set of runtime managers wired to a loader by hand, for the tests and fuzz targets of the
// loader itself (its calls, its progress, a second parse). A test that only needs a loaded
// project uses orvan::Runtime, as embedders and the panel application do. The caller loads
// the window.

#include "LegacyProjectParser.h"
#include "alarms/AlarmManager.h"
#include "buzzer/BuzzerHandler.h"
#include "datalogger/DataLoggerManager.h"
#include "devices/IODeviceManager.h"
#include "gui/GUIFactory.h"
#include "gui/GUIManager.h"
#include "gui/ImageProvider.h"
#include "gui/PageManager.h"
#include "scripts/ScriptManager.h"
#include "security/SecurityManager.h"
#include "strings/StringTable.h"
#include "subscriptions/GUISubscriptionManager.h"
#include "subscriptions/SubscriptionManager.h"
#include "tags/TagManager.h"
#include "trend/PersistentTrendManager.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>

namespace orvan {

struct LoaderRuntime
{
    LoaderRuntime()
    {
        imageProvider = new ImageProvider;
        engine.addImageProvider(QStringLiteral("bitmaps"), imageProvider);
        engine.rootContext()->setContextProperty(QStringLiteral("Buzzer"), BuzzerHandler::instance());
        guiFactory.setEngine(&engine);
        scriptManager.setTagManager(&tagManager);
        loader.setAlarmManager(&alarmManager);
        loader.setDataLoggerManager(&dataLoggerManager);
        loader.setIODeviceManager(&ioDeviceManager);
        loader.setSubscriptionManager(&subscriptionManager);
        loader.setGUIFactory(&guiFactory);
        loader.setGUIManager(&guiManager);
        loader.setGUISubscriptionManager(&guiSubscriptionManager);
        loader.setPageManager(&pageManager);
        loader.setTagManager(&tagManager);
        loader.setSecurityManager(&securityManager);
        loader.setScriptManager(&scriptManager);
        loader.setStringTable(&stringTable);
        loader.setImageProvider(imageProvider);
        loader.setPersistentTrendManager(&persistentTrendManager);
    }

    // Declared before the engine, so the engine's window and pages go first, as in the app.
    TagManager tagManager;
    IODeviceManager ioDeviceManager;
    SubscriptionManager subscriptionManager;
    GUISubscriptionManager guiSubscriptionManager;
    ::ScriptManager scriptManager;
    SecurityManager securityManager;
    StringTable stringTable;
    AlarmManager alarmManager;
    DataLoggerManager dataLoggerManager;
    GUIFactory guiFactory;
    GUIManager guiManager;
    PageManager pageManager;
    PersistentTrendManager persistentTrendManager;
    ImageProvider* imageProvider = nullptr; // owned by the engine
    QQmlApplicationEngine engine;
    LegacyProjectParser loader{&engine};
};

} // namespace orvan
