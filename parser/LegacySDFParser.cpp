/*
 * Turns the system data settings of a project into live objects that tie page and popup state to
 * fixed system tags. Parsing validates the file, loads it, then reads flags from one root element
 * and creates an object for each feature switched on. Tag-driven features become subscriptions
 * collected in a list for the caller to fetch after parsing, while the current page feature works
 * purely through signals. Both managers must be set before parsing, because the new objects are
 * connected to them on the spot.
 */
#include "LegacySDFParser.h"

#include "gui/PageManager.h"
#include "scripts/ScriptManager.h"
#include "systemdata/CurrentPageAction.h"
#include "systemdata/CurrentPageSubscription.h"
#include "systemdata/PopupControlSubscription.h"
#include "systemdata/PopupControlXSubscription.h"
#include "systemdata/PopupControlYSubscription.h"
#include "systemdata/PopupIndexSubscription.h"

#include <QFile>

namespace orvan {

namespace {

// Flags and tags do not pair one to one: PopupPagePoint uses both _4 and _5, and BasePageNumRst
// has no tag but changes the subscription on _1.
const QString CurrentPageTag = QStringLiteral("systemdata.systemdatatag_0");
const QString BasePageTag = QStringLiteral("systemdata.systemdatatag_1");
const QString PopupControlTag = QStringLiteral("systemdata.systemdatatag_2");
const QString PopupIndexTag = QStringLiteral("systemdata.systemdatatag_3");
const QString PopupXTag = QStringLiteral("systemdata.systemdatatag_4");
const QString PopupYTag = QStringLiteral("systemdata.systemdatatag_5");

} // namespace

LegacySDFParser::LegacySDFParser() = default;
LegacySDFParser::~LegacySDFParser() = default;

void LegacySDFParser::setPageManager(PageManager* manager)
{
    pageManager = manager;
}

void LegacySDFParser::setScriptManager(ScriptManager* manager)
{
    scriptManager = manager;
}

QString LegacySDFParser::getXSDFilePath()
{
    return QStringLiteral(":/xsd/SDF.xsd");
}

void LegacySDFParser::parse(const QString& filePath)
{
    // Runs first so that a file that fails validation throws before any object is created or
    // connected.
    validateOrThrow(filePath);
    QFile file(filePath);
    loadDocument(file);
    parseZolmetSystemDataFile(firstElement(QStringLiteral("ZolmetSystemDataFile")));
}

void LegacySDFParser::parseZolmetSystemDataFile(const QDomNode& root)
{
    // Flags are numbers: only a number other than 0 sets one ("true" does not).
    auto flag = [&](const char* name) { return parseIntAttribute(root, QLatin1String(name)) != 0; };

    if (!flag("SysDataUse"))
        return;

    const QString global = parseAttribute(root, QStringLiteral("Global"));
    if (global == QLatin1String("direct")) {
        parseAttribute(root, QStringLiteral("PopPageNum"));
        parseAttribute(root, QStringLiteral("PopPageXPoint"));
        parseAttribute(root, QStringLiteral("PopPageYPoint"));
    }
    const bool currentPage = flag("CurrentPage");
    const bool basePageNumber = flag("BasePageNum");
    const bool basePageReset = flag("BasePageNumRst");
    const bool popupControl = flag("PopupPageControl");
    const bool popupNumber = flag("PopupPageNum");
    const bool popupPoint = flag("PopupPagePoint");

    if (currentPage) {
        // Not added to the subscriptions: a page change triggers it, and the command it emits goes
        // to the script manager's thread pool.
        auto* action = new CurrentPageAction(CurrentPageTag, pageManager);
        QObject::connect(pageManager, &PageManager::pageChanged, action, &CurrentPageAction::trigger);
        QObject::connect(action, &CurrentPageAction::runCmd, scriptManager,
                         &ScriptManager::runCmdInThreadPool);
    }

    if (basePageNumber) {
        auto* subscription = new CurrentPageSubscription(BasePageTag, nullptr, scriptManager);
        QObject::connect(subscription, &CurrentPageSubscription::runCmd, scriptManager,
                         &ScriptManager::runCmdInThreadPool);
        subscription->setPageType(Page::Type(0));
        subscription->setReset(basePageReset);
        subscriptions.append(subscription);
    }

    // Must stay below the page features, which work without popups: with "none", CurrentPage=1 and
    // PopupPageControl=1, only the current page action is made.
    if (global == QLatin1String("none"))
        return;

    // Stays null when PopupPageControl is 0; the code below uses it to link or preset the popup.
    PopupControlSubscription* control = nullptr;
    if (popupControl) {
        control = new PopupControlSubscription(PopupControlTag, nullptr, scriptManager);
        QObject::connect(control, &PopupControlSubscription::runCmd, scriptManager,
                         &ScriptManager::runCmdInThreadPool);
        subscriptions.append(control);
    }

    // Here number and position come from tags. With all three popup flags at 1 the list gains
    // control, index, X and Y, in that order.
    if (global == QLatin1String("indirect")) {
        auto link = [&](PopupLinkedSubscription* subscription) {
            subscription->setControlSubscription(control);
            subscriptions.append(subscription);
        };
        if (popupNumber)
            link(new PopupIndexSubscription(PopupIndexTag, nullptr, scriptManager));
        if (popupPoint) {
            link(new PopupControlXSubscription(PopupXTag, nullptr, scriptManager));
            link(new PopupControlYSubscription(PopupYTag, nullptr, scriptManager));
        }
    } else if (global == QLatin1String("direct") && control) {
        // In direct mode the file itself gives fixed numbers, so they are set once on the control
        // and no index, X or Y subscription is made.
        control->setIndex(parseIntAttribute(root, QStringLiteral("PopPageNum")));
        control->setX(parseIntAttribute(root, QStringLiteral("PopPageXPoint")));
        control->setY(parseIntAttribute(root, QStringLiteral("PopPageYPoint")));
    }
}

QList<Subscription*> LegacySDFParser::getSubscriptions()
{
    // Returns a copy of the list, but its pointers refer to the same objects; it is empty until
    // parsing has added to it.
    return subscriptions;
}

} // namespace orvan
