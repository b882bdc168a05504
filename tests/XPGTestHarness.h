#pragma once

// A real page built offscreen, as the loader builds it: a QML engine with the GUI factory, a
// root item, and a page parser configured with the runtime objects a page needs.

#include "LegacyXPGParser.h"
#include "alarms/AlarmManager.h"
#include "datalogger/DataLoggerManager.h"
#include "gui/GUIFactory.h"
#include "gui/GUIManager.h"
#include "gui/GUIObject.h"
#include "gui/ImageProperties.h"
#include "gui/ImageProvider.h"
#include "gui/Page.h"
#include "scripts/Script.h"
#include "scripts/ScriptManager.h"
#include "security/SecurityManager.h"
#include "strings/StringTable.h"
#include "subscriptions/GUISubscriptionManager.h"
#include "tags/Subscription.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QImage>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

namespace orvan {

inline QString xpgFixture(const QString& name)
{
    return QStringLiteral(ORVAN_FIXTURES "/xpg/") + name;
}

class XPGTestHarness
{
public:
    XPGTestHarness()
    {
        factory.setEngine(&engine);
        engine.addImageProvider(QLatin1String(ImageProvider::providerId), imageProvider); // the engine owns it
        parser.reset(new LegacyXPGParser);
        configure(*parser);
    }

    ~XPGTestHarness()
    {
        // The subscriptions pass to the caller of the parser; the page goes with the root.
        qDeleteAll(parser->getSubscriptions());
        parser.reset();
        delete root;
    }

    // The set-up the loader gives every page parser.
    void configure(LegacyXPGParser& target)
    {
        target.insertCommandScripts(commandScripts);
        target.setScriptManager(scriptManager);
        target.setImageProvider(imageProvider);
        target.setGUIFactory(factory);
        target.setGUIManager(guiManager);
        target.setSubscriptionFactory(subscriptionManager.getFactory());
        target.setRootQMLParent(*root);
        target.setSwitchLampImageProperties(lampImages);
        target.setStringTable(&stringTable);
        target.setBasePageIndexMap(basePages);
        target.setPopupPageIndexMap(popupPages);
        target.setModelNames(modelNames);
        target.setAlarmManager(alarmManager);
        target.setDataLoggerManager(dataLoggerManager);
        target.setSecurityManager(&securityManager);
        target.delayLoadingQml(false);
    }

    // Parses a fixture (or any path); returns the error text thrown, or an empty string.
    QString parseError(const QString& fixtureName) { return parseErrorAt(xpgFixture(fixtureName)); }
    QString parseErrorAt(const QString& path)
    {
        try {
            parser->parse(path);
        } catch (const QString& message) {
            return message;
        }
        return QString();
    }

    // The parsed page as the page manager shows it, rendered offscreen through a render
    // control (which the software scene graph can grab). Canvases and images are painted
    // once the event loop has run, so a few frames are rendered.
    QImage grabPage(const QSize& size)
    {
        QQuickRenderControl control;
        QQuickWindow window(&control);
        window.resize(size);
        root->setParentItem(window.contentItem());
        if (page())
            page()->setVisible(true);
        control.initialize(nullptr);
        QImage screen;
        for (int frame = 0; frame < 5; ++frame) {
            QCoreApplication::processEvents();
            control.polishItems();
            control.sync();
            screen = control.grab();
        }
        // Frees the scene graph nodes of the page while it is still in the window.
        control.invalidate();
        root->setParentItem(nullptr);
        return screen;
    }

    // Shows the parsed page in a window (never exposed), as the page manager opens it.
    void showPage()
    {
        if (!window)
            window.reset(new QQuickWindow);
        root->setParentItem(window->contentItem());
        if (page())
            page()->setVisible(true);
    }

    template<typename T = GUIObject>
    T* object(int index) const
    {
        return qobject_cast<T*>(parser->findGUIObjectByIndex(index));
    }

    Page* page() const { return parser->getPage(); }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    GUIFactory factory;
    GUIManager guiManager;
    ImageProvider* imageProvider = new ImageProvider;
    ScriptManager scriptManager;
    StringTable stringTable;
    GUISubscriptionManager subscriptionManager;
    QHash<int, Script*> commandScripts;
    QHash<int, ImageProperties*> lampImages;
    QHash<int, QString> basePages;
    QHash<int, QString> popupPages;
    QStringList modelNames;
    AlarmManager alarmManager;
    DataLoggerManager dataLoggerManager;
    SecurityManager securityManager;
    QQuickItem* root = new QQuickItem;
    std::unique_ptr<LegacyXPGParser> parser;
};

} // namespace orvan
