// The project loader on small projects: the load sequence and its progress values, what each
// guarded step does when its file is missing, the page loop (registration, preload, page
// subscriptions) and the quick UUID read. Variants are copies of the minimal project in a
// temporary directory, with files removed, renamed or edited.

#include "LegacyProjectParser.h"
#include "LoadReport.h"
#include "LoaderRuntime.h"
#include "ParserTestSupport.h"
#include "ProjectFiles.h"

#include "alarms/AlarmManager.h"
#include "buzzer/BuzzerHandler.h"
#include "datalogger/DataLoggerManager.h"
#include "devices/IODeviceManager.h"
#include "gui/GUIFactory.h"
#include "gui/GUIManager.h"
#include "gui/GUIObject.h"
#include "gui/ImageProvider.h"
#include "gui/Page.h"
#include "gui/PageManager.h"
#include "gui/Popup.h"
#include "gui/Rectangle.h"
#include "scripts/ScriptManager.h"
#include "security/SecurityManager.h"
#include "storage/StorageWatcher.h"
#include "strings/StringTable.h"
#include "subscriptions/GUISubscriptionManager.h"
#include "tags/Subscription.h"
#include "subscriptions/SubscriptionManager.h"
#include "tags/Tag.h"
#include "tags/TagManager.h"
#include "trend/PersistentTrendManager.h"

#include <QDomDocument>
#include <QMutex>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvan;

// The root object of the test window: records every progress call with the variant the loader
// sent, so that an int can be told from a double (a QML function would only see a number).
class RecordingWindow : public QQuickWindow
{
    Q_OBJECT

public:
    // One call from the loader. `function` holds a short tag, "visible" or "value", not the name
    // of the invoked method; progress() branches on it.
    struct Call
    {
        QString function;
        QVariant value;
    };

    // Q_INVOKABLE puts both methods into the meta-object, so they can be called by name just as
    // functions of a QML root object can. The parameter is a QVariant so that the sent type
    // survives into the record; a bool or double parameter would convert it first.
    Q_INVOKABLE void setProgressBarVisible(const QVariant& visible) { calls.append({QStringLiteral("visible"), visible}); }
    Q_INVOKABLE void setProgressBar(const QVariant& value) { calls.append({QStringLiteral("value"), value}); }

    // In order of arrival and not cleared by any code here. A test that parses twice with one
    // window finds the calls of both loads in this list.
    QList<Call> calls;
};

namespace {

// The OrvanTest import resolves only after initTestCase() has registered RecordingWindow. The
// child named "content" is required: without an item of that name parse() throws, as the "no
// content item" row shows. The size is only a starting value, since a load takes the width and
// height from the project file.
const char* const TestWindowQml = R"(
import QtQuick 2.12
import OrvanTest 1.0
RecordingWindow {
    width: 320
    height: 240
    Item { objectName: "content"; anchors.fill: parent }
}
)";

// The fixture directory itself, not a copy. Tests that only read may parse it directly; a test
// that changes files must work on a ProjectCopy, or it would alter the fixture for the tests after
// it.
QString minimalProject()
{
    return QStringLiteral(ORVAN_FIXTURES "/projects/minimal");
}

// One recorded warning or critical message. The type is kept with it, but warnings() reports only
// the category and the text.
struct Message
{
    QtMsgType type;
    QString category;
    QString text;
};

// Guards `messages`. Qt calls a message handler on whichever thread logs, so both the handler and
// the readers take this lock.
QMutex messagesMutex;
QList<Message> messages;
// The handler that was active before initTestCase() installed recordMessage(); messages that are
// not swallowed go on to it.
QtMessageHandler previousHandler = nullptr;

// The installed handler. Warnings are recorded and swallowed, critical messages are recorded and
// also passed on, and other types are only passed on.
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Debug and info output is left out of the record, so new tracing in the loader does not upset
    // the exact comparisons of the warning lists.
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        QMutexLocker lock(&messagesMutex);
        // A message without a category is filed under "default", the same text that Qt's default
        // category carries, so the expectations need only one spelling.
        messages.append({type, QString::fromLatin1(context.category ? context.category : "default"), text});
    }
    // Runs after the lock above has been released, so the previous handler is not called with the
    // mutex held. Warnings stay out of the test output because many tests expect some;
    // COMPARE_WARNINGS prints the list when it differs.
    if (previousHandler && type != QtWarningMsg)
        previousHandler(type, context, text);
}

// Warnings as "category|text", the form the expectations are written in.
QStringList warnings()
{
    // Held while the list is built, so a message logged from another thread cannot change
    // `messages` during the loop. The result keeps the order of logging, and the expectations
    // depend on that order.
    QMutexLocker lock(&messagesMutex);
    QStringList list;
    for (const Message& message : qAsConst(messages))
        list.append(message.category + QLatin1Char('|') + message.text);
    return list;
}

// A copy of the minimal project that a test may change.
class ProjectCopy
{
public:
    // Copies what is inside the fixture directory, not the directory itself, so the project files
    // lie directly in the temporary directory and path() can be given to parse().
    ProjectCopy()
    {
        const QDir source(minimalProject());
        for (const QFileInfo& info : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            copyTree(info, dir.path());
    }

    QString path() const { return dir.path(); }
    // Only joins the names. The file need not exist, and tests use this for files they are about
    // to write and for a directory that must be missing.
    QString file(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

    // The single file of a kind, e.g. "*.XPR.xml" (case-insensitive).
    QString fileOfKind(const QString& pattern) const
    {
        // QDir matches name filters without regard to case and sorts by name, ignoring case,
        // unless told otherwise. With several matches this is therefore the first in that order;
        // with none the result is an empty string.
        const QStringList entries = QDir(dir.path()).entryList({pattern}, QDir::Files);
        return entries.isEmpty() ? QString() : file(entries.first());
    }
    QStringList filesOfKind(const QString& pattern) const
    {
        return QDir(dir.path()).entryList({pattern}, QDir::Files);
    }

    void remove(const QString& pattern)
    {
        // A pattern that matches nothing removes nothing and reports no failure. A failing QVERIFY
        // here records the failure but returns only from remove(), not from the test that called
        // it.
        for (const QString& entry : filesOfKind(pattern))
            QVERIFY(QFile::remove(file(entry)));
    }

    // Adds a page file: the minimal project's page under another name, edited by `edit`.
    void addPage(const QString& fileName, const std::function<QString(QString)>& edit = {})
    {
        // Reads the page from the fixture and not from the copy. That way it still works after a
        // test has removed or edited the copy's own page, as failureInSecondOfThreePages() does.
        QString text = readTextFile(minimalPage());
        // The default argument is an empty std::function, and calling one throws
        // std::bad_function_call. Without an edit the page is written unchanged.
        if (edit)
            text = edit(text);
        QVERIFY(writeTextFile(file(fileName), text));
    }

    QString minimalPage() const
    {
        const QStringList entries = QDir(minimalProject()).entryList({QStringLiteral("*.XPG.xml")}, QDir::Files);
        return entries.isEmpty() ? QString() : minimalProject() + QLatin1Char('/') + entries.first();
    }

    void edit(const QString& path, const std::function<QString(QString)>& change)
    {
        // The change works on the whole text of the file and returns the new text.
        const QString before = readTextFile(path);
        const QString after = change(before);
        // An edit that matches nothing would leave the project as it was, and the test would then
        // check an unchanged project. Comparing before and after turns a changed fixture into a
        // clear failure.
        QVERIFY2(before != after, qPrintable(QStringLiteral("no change made to ") + path));
        QVERIFY(writeTextFile(path, after));
    }

private:
    static void copyTree(const QFileInfo& info, const QString& target)
    {
        // `target` must exist already: the temporary directory does, and a subdirectory is made
        // before its children are copied into it. Hidden entries are not listed and so are not
        // copied.
        const QString to = target + QLatin1Char('/') + info.fileName();
        if (info.isDir()) {
            QDir().mkpath(to);
            for (const QFileInfo& child : QDir(info.filePath()).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
                copyTree(child, to);
        } else {
            QFile::copy(info.filePath(), to);
        }
    }

    // Deletes the directory and its contents when the copy is destroyed. The tests declare the
    // project before the Runtime, so the files outlast the managers that loaded them.
    QTemporaryDir dir;
};

// The runtime managers of the panel application, with the test window.
struct Runtime : LoaderRuntime
{
    // Connects scripts and pages in both directions. Opening a page is queued, so a script that
    // asks for one finishes before the page changes, and the request is served only once the event
    // loop runs. The way back, a page running its command, uses the default connection type, which
    // is a direct call when both managers live in the emitting thread.
    Runtime()
    {
        QObject::connect(&scriptManager, &::ScriptManager::openPageRequested, &pageManager,
                         [this](const QString& name) { pageManager.openPage(name); }, Qt::QueuedConnection);
        QObject::connect(&pageManager, &PageManager::runCmd, &scriptManager, &::ScriptManager::runCmd);
    }

    // Must succeed before progress() or `window` is used. It returns false when the QML gives no
    // root object or when the root is of another type, because the cast then yields null.
    bool loadWindow(const QByteArray& qml = TestWindowQml)
    {
        engine.loadData(qml);
        window = engine.rootObjects().isEmpty() ? nullptr
                                                : qobject_cast<RecordingWindow*>(engine.rootObjects().first());
        return window;
    }

    // The progress calls as text: "visible:true", "1" for an int, "11.5d" for a double.
    QStringList progress() const
    {
        // The type is written into the text, so a step sent as 11.0 gives "11d" and does not pass
        // for "11". A type that is neither int nor double gives "?" and its type name, which
        // matches no expectation and shows in the failure message what arrived.
        QStringList list;
        for (const RecordingWindow::Call& call : window->calls) {
            if (call.function == QLatin1String("visible"))
                list.append(QStringLiteral("visible:") + (call.value.toBool() ? "true" : "false")
                            + (call.value.userType() == QMetaType::Bool ? "" : "(not bool)"));
            else if (call.value.userType() == QMetaType::Int)
                list.append(QString::number(call.value.toInt()));
            else if (call.value.userType() == QMetaType::Double)
                list.append(QString::number(call.value.toDouble()) + QLatin1Char('d'));
            else
                list.append(QStringLiteral("?") + QString::fromLatin1(call.value.typeName()));
        }
        return list;
    }

    // Every GUI object placed on the page, found through the item tree it was parented to.
    QList<GUIObject*> objectsOf(Page* page) const
    {
        // Each object climbs its own parent chain until it meets the page or runs out of parents,
        // so objects nested inside others are found too. The break ends the climb at the first
        // match, and an object is listed once.
        QList<GUIObject*> found;
        for (GUIObject* object : guiManager.getGUIObjects()) {
            for (QObject* up = object->parent(); up; up = up->parent()) {
                if (up == page) {
                    found.append(object);
                    break;
                }
            }
        }
        return found;
    }

    // Not owned: the QML engine deletes its root objects. Null until loadWindow() succeeds, and
    // left null by tests that load QML into the engine directly.
    RecordingWindow* window = nullptr;
};

// The progress calls of a load that reached `last` (an int step value; 0: none at all) with
// `pages` page files of which `pagesDone` went through, and finished when `finished`.
QStringList expectedProgress(int last, int pages, int pagesDone, bool finished)
{
    // Built to match progress() entry by entry. Example: last 11, three pages, one done and not
    // finished gives "visible:true", "1" to "11", then "11.25d".
    QStringList list;
    // A load that fails at the project file has not even shown the progress bar, so the list is
    // empty rather than starting with "visible:true".
    if (last < 1)
        return list;
    list << QStringLiteral("visible:true");
    // Capped at 11 because the page values come between 11 and 12. The whole steps 12 and 13 are
    // added after them.
    for (int value = 1; value <= qMin(last, 11); ++value)
        list << QString::number(value);
    if (last >= 11) {
        // Dividing by pages + 1 keeps the last page below 12. With three pages the values are 11 +
        // 1/4, 11 + 2/4 and 11 + 3/4; with a single page the only value is 11.5.
        for (int k = 1; k <= pagesDone; ++k)
            list << QString::number(11.0 + double(k) / double(pages + 1)) + QLatin1Char('d');
    }
    // These steps come after the page loop. A load that stops at 12, as the one without a system
    // data file does, gets the 12 but not the 13.
    for (int value : {12, 13}) {
        if (last >= value)
            list << QString::number(value);
    }
    // The last value is 15 and directly follows 13; no 14 is expected. Hiding the bar comes last,
    // and only a finished load does it.
    if (finished)
        list << QStringLiteral("15") << QStringLiteral("visible:false");
    return list;
}

// Reads an expected value straight from the project's XML, independently of the loader. It looks
// at the first element of that name in document order.
QString attribute(const QString& path, const QString& element, const QString& name)
{
    // An unreadable file, a missing element and a missing attribute all give an empty string. That
    // turns into a null UUID or a width of 0, which is why callers also check that the UUID is not
    // null.
    QFile file(path);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return QString();
    return document.elementsByTagName(element).item(0).toElement().attribute(name);
}

// What every load of the minimal project logs: it has none of the optional interest group,
// alarm and data logger files (and no device file, no trend object and no trend logging file,
// which are not warned about).
QStringList optionalFileWarnings()
{
    // The order is the order of the load steps: interest groups, alarms, then data logger.
    // Expectations append to or prepend to this list, and an early stop yields only its first
    // entries, so the order must match the loader's.
    return {QStringLiteral("parser.LegacyAIFParser|Exception:  \"Invalid project name: Cannot open ITF.xml file\""),
            QStringLiteral("parser.LegacyAIFParser|Exception:  \"Invalid project name: Cannot open AIF.xml file\""),
            QStringLiteral("default|Exception:  \"Invalid project name: Cannot open LGR.xml file\"")};
}

// A second page, Reader.XPG.xml, whose open script (command 77) reads the tag.
void addReaderPage(ProjectCopy& project, const QString& tagName)
{
    // The page and the script are tied together by the number 77: the command's index here and the
    // page's OpenCommandIndex below. Changing one without the other leaves the page with no script
    // that reads the tag.
    project.edit(project.fileOfKind(QStringLiteral("*.SIF.xml")), [&](QString text) {
        // Opens a self-closing list so that there is an end tag to insert before: `<CommandLists
        // size="0"/>` becomes `<CommandLists size="0"></CommandLists>`. A list that already has an
        // end tag does not match and stays as it is.
        text.replace(QRegularExpression(QStringLiteral("<CommandLists([^>]*)/>")), QStringLiteral("<CommandLists\\1></CommandLists>"));
        return text.replace(QStringLiteral("</CommandLists>"),
                            QStringLiteral("<Command Startup=\"1\" index=\"77\"><![CDATA[tag.getTag(\"%1\");]]></Command></CommandLists>").arg(tagName));
    });
    // The file name gives the page its registered name, "reader", which tests then use to open it.
    project.addPage(QStringLiteral("Reader.XPG.xml"), [](const QString& text) {
        return setXmlAttribute(text, QStringLiteral("OpenCommandIndex"), QStringLiteral("77"));
    });
}

// Compares the recorded warnings, printing them all when they differ.
#define COMPARE_WARNINGS(expected)                                                           \
    do {                                                                                     \
        const QStringList expectedList = (expected);                                         \
        const QStringList actualList = warnings();                                           \
        if (actualList != expectedList)                                                      \
            qInfo().noquote() << "Warnings recorded:\n " << actualList.join(QLatin1String("\n  ")); \
        QCOMPARE(actualList, expectedList);                                                  \
    } while (false)

} // namespace

// Qt Test runs each private slot in order of declaration. A slot whose name ends in _data fills
// the table for its test, and init() and cleanup() run around every row of it.
class tst_ProjectParser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void completeLoad_data();
    void completeLoad();
    void quickParseUUID();
    void directoryMissing();
    void parseAgainKeepsUuidUntilProjectFileRead();
    void missingOrBrokenFiles_data();
    void missingOrBrokenFiles();
    void pageWithoutFileInformation();
    void projectFileMatchIgnoresCase();
    void noPageFile();
    void failureInSecondOfThreePages();
    void popupRegisteredUnderLowerCaseName();
    void preloadedPageIsNotDelayed();
    void unknownTagSubscriptionSkipped_data();
    void unknownTagSubscriptionSkipped();
    void fileSubscriptionsReachTheirTags_data();
    void fileSubscriptionsReachTheirTags();
    void pageSubscriptionsFollowOpenPage();
    void unexpectedExceptionStopsItsStep();
    void reloadPageReplacesItInPlace();
    void fullscreenProperty_data();
    void fullscreenProperty();
    void windowWithoutWhatTheLoaderNeeds_data();
    void windowWithoutWhatTheLoaderNeeds();
};

void tst_ProjectParser::initTestCase()
{
    // Has to come before the first loadData(), since the test QML imports OrvanTest and would fail
    // to load without it.
    qmlRegisterType<RecordingWindow>("OrvanTest", 1, 0, "RecordingWindow");
    QVERIFY2(QFileInfo(minimalProject()).isDir(), "the minimal project fixture is missing");
    // The old handler is kept because recordMessage() passes on what it does not swallow.
    previousHandler = qInstallMessageHandler(recordMessage);
}

void tst_ProjectParser::init()
{
    // An invalid QVariant removes the dynamic property, so each test starts with schema validation
    // on. A test that needs files the schema rejects sets the property itself.
    QCoreApplication::instance()->setProperty("skip-validation", QVariant());
    QMutexLocker lock(&messagesMutex);
    messages.clear();
}

void tst_ProjectParser::cleanup()
{
    // Also runs after a test that failed half way, when the rest of its body was skipped, so
    // validation is not left off for whatever runs next.
    QCoreApplication::instance()->setProperty("skip-validation", QVariant());
}

void tst_ProjectParser::completeLoad_data()
{
    QTest::addColumn<int>("extraPages");
    QTest::addRow("the minimal project") << 0;
    QTest::addRow("three pages: 11.25, 11.5, 11.75") << 2;
}

void tst_ProjectParser::completeLoad()
{
    QFETCH(int, extraPages);
    ProjectCopy project;
    // Gives Extra0.XPG.xml and Extra1.XPG.xml, each with the same content as the minimal page.
    for (int i = 0; i < extraPages; ++i)
        project.addPage(QStringLiteral("Extra%1.XPG.xml").arg(i));
    // Counted on disk, so the check also proves that the fixture has exactly one page. The page
    // fractions in the expected progress depend on this number.
    const int pages = project.filesOfKind(QStringLiteral("*.XPG.xml")).size();
    QCOMPARE(pages, 1 + extraPages);

    Runtime runtime;
    QVERIFY(runtime.loadWindow());
    QVERIFY(runtime.loader.getUuid().isNull());
    // StorageWatcher is a single instance for the whole process, so its count includes earlier
    // tests. Only the difference before and after the load says anything.
    const int storageBefore = StorageWatcher::instance()->initializationCount();

    runtime.loader.parse(project.path());

    QCOMPARE(runtime.progress(), expectedProgress(13, pages, pages, true));
    COMPARE_WARNINGS(optionalFileWarnings());

    const QString xpr = project.fileOfKind(QStringLiteral("*.XPR.xml"));
    // The expected UUID and sizes come from the copied project file and not from constants, so the
    // fixture can change without this test being touched.
    QCOMPARE(runtime.loader.getUuid(), QUuid::fromString(attribute(xpr, QStringLiteral("ZolmetProjectFile"), QStringLiteral("UUID"))));
    QVERIFY(!runtime.loader.getUuid().isNull());
    QCOMPARE(runtime.window->width(), attribute(xpr, QStringLiteral("ZolmetProjectFile"), QStringLiteral("Width")).toInt());
    QCOMPARE(runtime.window->height(), attribute(xpr, QStringLiteral("ZolmetProjectFile"), QStringLiteral("Height")).toInt());

    // The start page is shown, every page file is registered, the page numbers are known.
    QString initPage = attribute(xpr, QStringLiteral("ZolmetProjectFile"), QStringLiteral("InitPage")).toLower();
    // Lower-cased before the search, because indexOf() is case-sensitive here. "Main.XPG.xml"
    // becomes "main.xpg.xml" and is cut to "main", the form in which pages are registered.
    initPage = initPage.left(initPage.indexOf(QLatin1String(".xpg")));
    QCOMPARE(runtime.pageManager.currentPageName(), initPage);
    QVERIFY(runtime.pageManager.currentPage());
    QVERIFY(runtime.pageManager.currentPage()->isVisible());
    // A page file is registered either as a page or as a popup, so the two lists together must
    // account for all of them.
    QCOMPARE(runtime.pageManager.getPageNames().size() + runtime.pageManager.getPopupNames().size(), pages);
    for (int i = 0; i < extraPages; ++i) {
        // The extra pages are built and registered during the load as well, but only the start
        // page becomes visible.
        Page* extra = runtime.pageManager.getPage(QStringLiteral("extra%1").arg(i));
        QVERIFY(extra);
        QVERIFY(!extra->isVisible());
    }
    QVERIFY(!runtime.pageManager.getPageIndexes(Page::Base).isEmpty());
    QCOMPARE(StorageWatcher::instance()->initializationCount(), storageBefore + 1);
    QVERIFY(!runtime.tagManager.getTags().isEmpty());
}

void tst_ProjectParser::quickParseUUID()
{
    ProjectCopy project;
    Runtime runtime;
    QVERIFY(runtime.loadWindow());
    const QString xpr = project.fileOfKind(QStringLiteral("*.XPR.xml"));
    // The expected value is checked for null first. Otherwise a fixture without a UUID would let a
    // reader that returns nothing pass.
    const QUuid expected = QUuid::fromString(attribute(xpr, QStringLiteral("ZolmetProjectFile"), QStringLiteral("UUID")));
    QVERIFY(!expected.isNull());

    // Nothing is loaded and the stored UUID stays as it was.
    QCOMPARE(runtime.loader.quickParseUUID(project.path()), expected);
    QVERIFY(runtime.loader.getUuid().isNull());
    QVERIFY(runtime.window->calls.isEmpty());
    QVERIFY(runtime.tagManager.getTags().isEmpty());

    // The quick read reports failure by throwing, while parse() logs the same condition as a
    // warning and returns, as directoryMissing() checks. Callers of the two have to handle errors
    // differently.
    QCOMPARE(thrownMessage([&] { runtime.loader.quickParseUUID(project.file(QStringLiteral("nowhere"))); }),
             QStringLiteral("Project directory does not exist"));
    project.remove(QStringLiteral("*.XPR.xml"));
    QCOMPARE(thrownMessage([&] { runtime.loader.quickParseUUID(project.path()); }),
             QStringLiteral("Invalid project name: Cannot open XPR file"));
}

// parse() returns normally here. The load stops before its first step, so the progress bar is
// never shown and the UUID stays null.
void tst_ProjectParser::directoryMissing()
{
    ProjectCopy project;
    Runtime runtime;
    QVERIFY(runtime.loadWindow());
    runtime.loader.parse(project.file(QStringLiteral("nowhere")));
    COMPARE_WARNINGS(QStringList{QStringLiteral("parser.LegacyXPRParser|Exception:  \"Project directory does not exist\"")});
    QCOMPARE(runtime.progress(), QStringList());
    QVERIFY(runtime.loader.getUuid().isNull());
}

// Three loads with one loader. A load that cannot read its project file must leave the UUID of the
// previous project in place; one that reads it replaces the UUID.
void tst_ProjectParser::parseAgainKeepsUuidUntilProjectFileRead()
{
    ProjectCopy other;
    const QUuid otherUuid = QUuid::fromString(QStringLiteral("{0badc0de-0000-4000-8000-000000000002}"));
    other.edit(other.fileOfKind(QStringLiteral("*.XPR.xml")), [&](const QString& text) {
        return setXmlAttribute(text, QStringLiteral("UUID"), otherUuid.toString());
    });
    ProjectCopy withoutProjectFile;
    withoutProjectFile.remove(QStringLiteral("*.XPR.xml"));

    Runtime runtime;
    QVERIFY(runtime.loadWindow());
    runtime.loader.parse(minimalProject());
    const QUuid first = runtime.loader.getUuid();
    QVERIFY(!first.isNull());
    runtime.loader.parse(withoutProjectFile.path());
    QCOMPARE(runtime.loader.getUuid(), first);
    runtime.loader.parse(other.path());
    QCOMPARE(runtime.loader.getUuid(), otherUuid);
}

// Each row names the files to remove or add, the exact warnings, the last whole progress value
// reached and whether the load finished. A "%1" in a warning stands for the project directory,
// which is known only once the copy exists.
void tst_ProjectParser::missingOrBrokenFiles_data()
{
    QTest::addColumn<QStringList>("remove");
    QTest::addColumn<QString>("addName");
    QTest::addColumn<QString>("addText");
    QTest::addColumn<QStringList>("expectedWarnings");
    QTest::addColumn<int>("lastProgress");
    QTest::addColumn<bool>("completed");

    // The two-argument form of arg() fills both places in one pass, so a "%1" inside the inserted
    // text is not replaced. It survives for the test to fill in with the directory.
    const auto exception = [](const char* category, const char* text) {
        return QStringLiteral("parser.%1|Exception:  \"%2\"").arg(QLatin1String(category), QLatin1String(text));
    };
    const QString itf = exception("LegacyAIFParser", "Invalid project name: Cannot open ITF.xml file");
    const QString aif = exception("LegacyAIFParser", "Invalid project name: Cannot open AIF.xml file");
    const QString lgr = QStringLiteral("default|Exception:  \"Invalid project name: Cannot open LGR.xml file\"");
    const QString none;

    // The project file is read before the first progress value, hence 0 here. A missing file in
    // one of the later required steps leaves the bar standing at the number in its row.
    QTest::addRow("no project file") << QStringList{"*.XPR.xml"} << none << none
        << QStringList{exception("LegacyXPRParser", "Invalid project name: Cannot open XPR.xml file")} << 0 << false;
    // The first of two device files stops the load: the second is not read (it would warn too).
    QTest::addRow("a device file that is not valid") << QStringList() << QStringLiteral("a.XDV.xml") << QStringLiteral("<Nothing/>")
        << QStringList{exception("LegacyXDVParser", "%1/a.XDV.xml is not valid")} << 1 << false;
    QTest::addRow("no tag database") << QStringList{"*.DBX.xml"} << none << none
        << QStringList{exception("LegacyDBXParser", "Invalid project name: Cannot open DBX.xml file")} << 2 << false;
    QTest::addRow("no script file") << QStringList{"*.SIF.xml"} << none << none
        << QStringList{exception("LegacySIFParser", "Invalid project name: Cannot open SIF.xml file")} << 3 << false;
    // The security step logs in the script file's category.
    QTest::addRow("no security file") << QStringList{"*.SEC.xml"} << none << none
        << QStringList{exception("LegacySIFParser", "Invalid project name: Cannot open SEC.xml file")} << 3 << false;
    QTest::addRow("no Modbus server file") << QStringList{"*.MBS.xml"} << none << none
        << QStringList{QStringLiteral("default|MBSParser:  \"Invalid project name: Cannot open MBS.xml file\"")} << 4 << false;
    // The interest group warning comes first because that missing file does not stop the load,
    // while a missing string table does. The alarm file is read later, so its warning is absent.
    QTest::addRow("no string table") << QStringList{"*.XSF.xml"} << none << none
        << QStringList{itf, exception("LegacyXSFParser", "Invalid project name: Cannot open XSF.xml file")} << 6 << false;
    QTest::addRow("no page list") << QStringList{"*.PGS.xml"} << none << none
        << QStringList{itf, aif, exception("LegacyPGSParser", "Invalid project name: Cannot open PGS.xml file")} << 8 << false;
    // A missing library logs two messages: the XML reader reports that it cannot open the file,
    // then the library's parser rejects the result as not valid.
    QTest::addRow("no switch-lamp library") << QStringList{"SwitchLamp.GLB.xml"} << none << none
        << QStringList{itf, aif, QStringLiteral("orvan.parser|Cannot open XML file"),
                       QStringLiteral("parser.LegacyGLBParser|HMI::loadXML() Exception:  \"%1/SwitchLamp.GLB.xml is not valid\"")}
        << 9 << false;
    // This file is read after the page loop, so the page values are in the expected progress and
    // the data logger warning is in the list, yet the load does not complete.
    QTest::addRow("no system data file") << QStringList{"*.SDF.xml"} << none << none
        << QStringList{itf, aif, lgr, exception("LegacySDFParser", "Invalid project name: Cannot open SDF.xml file")} << 12 << false;
}

void tst_ProjectParser::missingOrBrokenFiles()
{
    QFETCH(QStringList, remove);
    QFETCH(QString, addName);
    QFETCH(QString, addText);
    QFETCH(QStringList, expectedWarnings);
    QFETCH(int, lastProgress);
    QFETCH(bool, completed);

    ProjectCopy project;
    for (const QString& pattern : remove)
        project.remove(pattern);
    if (!addName.isEmpty()) {
        QVERIFY(writeTextFile(project.file(addName), addText));
        // section() drops the first part of the name, so "a.XDV.xml" gives "XDV.xml" and the
        // second file is called "b.XDV.xml". It is equally invalid, and reading it would add a
        // second warning.
        QVERIFY(writeTextFile(project.file(QStringLiteral("b.") + addName.section(QLatin1Char('.'), 1)), addText));
    }
    const int pages = project.filesOfKind(QStringLiteral("*.XPG.xml")).size();
    Runtime runtime;
    QVERIFY(runtime.loadWindow());
    const int storageBefore = StorageWatcher::instance()->initializationCount();

    runtime.loader.parse(project.path());

    // The warnings carry absolute paths, so the placeholder is replaced with the absolute form of
    // the temporary directory.
    const QString absolute = QDir(project.path()).absolutePath();
    for (QString& warning : expectedWarnings)
        warning.replace(QLatin1String("%1"), absolute);
    COMPARE_WARNINGS(expectedWarnings);
    // Page values are expected only in rows that got past the page loop, that is, at 12 or more.
    // No row stops inside the loop; failureInSecondOfThreePages() covers that case.
    QCOMPARE(runtime.progress(), expectedProgress(lastProgress, pages, lastProgress >= 12 ? pages : 0, completed));
    // Loading the pages is not enough to show one. The row without a system data file builds them
    // all and still ends with no current page.
    QCOMPARE(runtime.pageManager.currentPage() != nullptr, completed);
    QCOMPARE(StorageWatcher::instance()->initializationCount(), storageBefore + (completed ? 1 : 0));
    // Only the row without a project file stays at 0. In the others the UUID has been stored
    // before the failing step and remains after the load stops.
    QCOMPARE(runtime.loader.getUuid().isNull(), lastProgress == 0);
}

void tst_ProjectParser::projectFileMatchIgnoresCase()
{
    // Entries come in case-insensitive name order and match the pattern in any case: of
    // a.XPR.xml and B.xpr.xml only the first is read.
    ProjectCopy project;
    const QString xpr = project.fileOfKind(QStringLiteral("*.XPR.xml"));
    const QString text = readTextFile(xpr);
    // When the fixture's project file already has this name, the first half of the condition is
    // true and no rename is attempted.
    QVERIFY(project.file(QStringLiteral("a.XPR.xml")) == xpr || QFile::rename(xpr, project.file(QStringLiteral("a.XPR.xml"))));
    const QString otherUuid = QStringLiteral("{0badc0de-0000-4000-8000-000000000001}");
    // The second file differs in UUID and in width. If the loader read it, alone or after the
    // first, one of the checks below would show it.
    QVERIFY(writeTextFile(project.file(QStringLiteral("B.xpr.xml")), setXmlAttribute(setXmlAttribute(text, QStringLiteral("UUID"), otherUuid), QStringLiteral("Width"), QStringLiteral("123"))));

    Runtime runtime;
    QVERIFY(runtime.loadWindow());
    runtime.loader.parse(project.path());
    COMPARE_WARNINGS(optionalFileWarnings());
    const QUuid expected = QUuid::fromString(attribute(project.file(QStringLiteral("a.XPR.xml")), QStringLiteral("ZolmetProjectFile"), QStringLiteral("UUID")));
    QCOMPARE(runtime.loader.getUuid(), expected);
    QCOMPARE(runtime.loader.quickParseUUID(project.path()), expected);
    QVERIFY(runtime.window->width() != 123);

    // A project file whose kind is written in lower case alone is found too.
    QVERIFY(QFile::remove(project.file(QStringLiteral("a.XPR.xml"))));
    QCOMPARE(runtime.loader.quickParseUUID(project.path()), QUuid::fromString(otherUuid));
}

// A project without any page is treated more strictly than other missing files: parse() throws
// instead of logging. Progress ends at 11 because the loop has nothing to count, and the warnings
// are only the usual ones.
void tst_ProjectParser::noPageFile()
{
    ProjectCopy project;
    project.remove(QStringLiteral("*.XPG.xml"));
    Runtime runtime;
    QVERIFY(runtime.loadWindow());
    QCOMPARE(thrownMessage([&] { runtime.loader.parse(project.path()); }),
             QStringLiteral("Invalid project name: Cannot open XPG.xml file"));
    QCOMPARE(runtime.progress(), expectedProgress(11, 0, 0, false));
    COMPARE_WARNINGS(optionalFileWarnings());
}

void tst_ProjectParser::failureInSecondOfThreePages()
{
    ProjectCopy project;
    const QString original = project.fileOfKind(QStringLiteral("*.XPG.xml"));
    QVERIFY(QFile::remove(original));
    // Renaming the attribute leaves the XML well formed but takes away a value the page parser
    // requires. The leading space in the pattern keeps it to a whole attribute name.
    const auto broken = [](QString text) { return text.replace(QStringLiteral(" PageColor="), QStringLiteral(" Colour=")); };
    // The fixture's own page is gone, so A, B and C are the only pages, and they are read in name
    // order.
    project.addPage(QStringLiteral("A.XPG.xml"));
    project.addPage(QStringLiteral("B.XPG.xml"), broken);
    // The third is broken too: had it been read, a second warning would show it.
    project.addPage(QStringLiteral("C.XPG.xml"), broken);
    // Without a system data file a read of it would warn.
    project.remove(QStringLiteral("*.SDF.xml"));
    // With validation off the file gets past the schema, so the failure comes from the page parser
    // itself, after page A is already registered.
    QCoreApplication::instance()->setProperty("skip-validation", true);

    Runtime runtime;
    QVERIFY(runtime.loadWindow());
    runtime.loader.parse(project.path());

    COMPARE_WARNINGS(optionalFileWarnings()
                         << QStringLiteral("parser.LegacyXPGParser|Exception:  \"B:FileInformation:PageColor is NULL\""));
    // What was loaded before the failure stays registered. The page numbers are worked out and a
    // page is opened only after the whole loop, so there are neither page indexes nor a current
    // page.
    QVERIFY(runtime.pageManager.getPage(QStringLiteral("a")));
    QCOMPARE(runtime.pageManager.getPageNames(), QStringList{QStringLiteral("a")});
    QVERIFY(runtime.pageManager.getPageIndexes(Page::Base).isEmpty());
    QVERIFY(runtime.pageManager.getPageIndexes(Page::Popup).isEmpty());
    QVERIFY(!runtime.pageManager.currentPage());
    // The progress bar stays up, at the first page's value.
    QCOMPARE(runtime.progress(), expectedProgress(11, 3, 1, false));
}

void tst_ProjectParser::pageWithoutFileInformation()
{
    // Without validation a page file with no "FileInformation" (or one that is not XML, which
    // reads as an empty document) makes no page: the page step fails instead of crashing.
    QCoreApplication::instance()->setProperty("skip-validation", true);
    ProjectCopy project;
    // The name must sort before the other page files, since the test expects that no page gets
    // registered. The text is 16 characters long, which is the column the XML reader reports.
    project.addPage(QStringLiteral("Broken.XPG.xml"), [](const QString&) { return QStringLiteral("<ZolmetPageFile>"); });
    project.addPage(QStringLiteral("Later.XPG.xml"));

    Runtime runtime;
    QVERIFY(runtime.loadWindow());
    runtime.loader.parse(project.path());
    const QString broken = QDir(project.path()).absolutePath() + QStringLiteral("/Broken.XPG.xml");
    COMPARE_WARNINGS(optionalFileWarnings()
                         << QStringLiteral("orvan.parser|%1 is not well-formed XML and reads as empty: "
                                           "Premature end of document. (line 1, column 16)").arg(broken)
                         << QStringLiteral("parser.LegacyXPGParser|Exception:  \"%1 holds no page\"").arg(broken));
    QVERIFY(runtime.pageManager.getPageNames().isEmpty());
    // Three page files, counting the fixture's own, and none done, so the list ends at "11"
    // without a page value.
    QCOMPARE(runtime.progress(), expectedProgress(11, 3, 0, false));
}

void tst_ProjectParser::popupRegisteredUnderLowerCaseName()
{
    ProjectCopy project;
    // The mixed case is deliberate: the registered name is the file name up to its first dot,
    // lower-cased, here "keypadpopup". The page type decides which of the two registries it goes
    // into.
    project.addPage(QStringLiteral("KeyPadPopUp.XPG.xml"), [](const QString& text) {
        return setXmlAttribute(text, QStringLiteral("PageType"), QStringLiteral("Popup"));
    });

    Runtime runtime;
    QVERIFY(runtime.loadWindow());
    runtime.loader.parse(project.path());
    COMPARE_WARNINGS(optionalFileWarnings());

    Popup* popup = runtime.pageManager.getPopup(QStringLiteral("keypadpopup"));
    QVERIFY(popup);
    QVERIFY(!popup->isVisible());
    QVERIFY(!runtime.pageManager.getPage(QStringLiteral("keypadpopup")));
    QVERIFY(!runtime.pageManager.getPageNames().contains(QStringLiteral("keypadpopup")));
    QCOMPARE(runtime.pageManager.getPopupNames(), QStringList{QStringLiteral("keypadpopup")});
}

void tst_ProjectParser::preloadedPageIsNotDelayed()
{
    // The project file schema has no preload list: it is read only without validation.
    QCoreApplication::instance()->setProperty("skip-validation", true);
    ProjectCopy project;
    const QString pageFile = QFileInfo(project.fileOfKind(QStringLiteral("*.XPG.xml"))).fileName();
    // Cuts at the first dot, since these file names have two: the page name is what stands before
    // ".XPG.xml".
    const QString preloaded = pageFile.left(pageFile.indexOf(QLatin1Char('.')));
    // A copy of the same page that is not in the preload list. The two pages have the same
    // objects, so any difference between them comes from preloading.
    project.addPage(QStringLiteral("Later.XPG.xml"));
    project.edit(project.fileOfKind(QStringLiteral("*.XPR.xml")), [&](QString text) {
        // Written in another case than the file: names are compared lower-cased.
        return text.replace(QStringLiteral("</ZolmetProjectFile>"),
                            QStringLiteral("<PreloadPages><Page Name=\"%1\"/></PreloadPages>\n</ZolmetProjectFile>")
                                .arg(preloaded.toUpper()));
    });

    Runtime runtime;
    QVERIFY(runtime.loadWindow());
    runtime.loader.parse(project.path());
    COMPARE_WARNINGS(optionalFileWarnings());

    Page* preloadedPage = runtime.pageManager.getPage(preloaded.toLower());
    Page* later = runtime.pageManager.getPage(QStringLiteral("later"));
    QVERIFY(preloadedPage);
    QVERIFY(later);
    const QList<GUIObject*> preloadedObjects = runtime.objectsOf(preloadedPage);
    const QList<GUIObject*> laterObjects = runtime.objectsOf(later);
    // The loops below prove nothing on empty lists, so the fixture must have at least one object
    // on its page.
    QVERIFY2(!preloadedObjects.isEmpty(), "the minimal page needs an object");
    QCOMPARE(laterObjects.size(), preloadedObjects.size());
    for (GUIObject* object : preloadedObjects) {
        // For a preloaded page the visual content exists once the load is over, whether or not the
        // page has been shown.
        QVERIFY(!object->isDelayed());
        QVERIFY(object->getContentItem());
    }
    // The page not shown yet has not made the content of its objects.
    for (GUIObject* object : laterObjects) {
        QVERIFY(object->isDelayed());
        QVERIFY(!object->getContentItem());
    }
}

void tst_ProjectParser::unknownTagSubscriptionSkipped_data()
{
    QTest::addColumn<bool>("onPage");
    QTest::addRow("tag read by a global script") << false;
    // The close script: it does not run during the test, so the script's own error on the
    // unknown tag does not join the warnings.
    QTest::addRow("tag read by a page's close script") << true;
}

void tst_ProjectParser::unknownTagSubscriptionSkipped()
{
    QFETCH(bool, onPage);
    ProjectCopy project;
    // The tag exists in no file of the project. The warning is expected even for a script that
    // does not run, so the subscription is made from the script's text and not from executing the
    // call.
    const QString script = QStringLiteral("tag.getTag(\"No.Such.Tag\");");
    project.edit(project.fileOfKind(QStringLiteral("*.SIF.xml")), [&](QString text) {
        if (onPage) {
            text.replace(QRegularExpression(QStringLiteral("<CommandLists([^>]*)/>")), QStringLiteral("<CommandLists\\1></CommandLists>"));
            return text.replace(QStringLiteral("</CommandLists>"),
                                QStringLiteral("<Command Startup=\"1\" index=\"77\"><![CDATA[%1]]></Command></CommandLists>").arg(script));
        }
        // Opens a self-closing program list, in the same way as the command list above, so that
        // the program can be inserted before the end tag.
        text.replace(QRegularExpression(QStringLiteral("<ProgramLists([^>]*)/>")), QStringLiteral("<ProgramLists\\1></ProgramLists>"));
        return text.replace(QStringLiteral("</ProgramLists>"),
                            QStringLiteral("<Program Name=\"Probe\" Startup=\"0\" index=\"77\" Period=\"1\"><![CDATA[%1]]></Program></ProgramLists>").arg(script));
    });
    if (onPage) {
        // Binds the page's close event to command 77, the index given to the inserted command.
        project.edit(project.fileOfKind(QStringLiteral("*.XPG.xml")), [](const QString& text) {
            return setXmlAttribute(text, QStringLiteral("CloseCommandIndex"), QStringLiteral("77"));
        });
    }

    Runtime runtime;
    QVERIFY(runtime.loadWindow());
    runtime.loader.parse(project.path());
    // The warning names the tag as the script wrote it.
    const QString skipped = QStringLiteral("default|Subscription skipped: unknown tag No.Such.Tag");
    // The place of the warning shows which step made the subscription. For a global script it
    // comes before the optional file warnings, and for a page script after them, because pages are
    // loaded later.
    COMPARE_WARNINGS(onPage ? optionalFileWarnings() << skipped : QStringList{skipped} + optionalFileWarnings());
    // The load went on to the end.
    QVERIFY(runtime.pageManager.currentPage());
    QCOMPARE(runtime.progress().constLast(), QStringLiteral("visible:false"));
}

// `file` is the name the fixture is given in the project copy, and `tagName` is the lower-cased
// name the tag is looked up by. `className` is the meta-object name, so it includes the namespace.
void tst_ProjectParser::fileSubscriptionsReachTheirTags_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("tagName");
    QTest::addColumn<QString>("className");
    const QString fixtures = QStringLiteral(ORVAN_FIXTURES "/");
    QTest::addRow("security") << "minimal.SEC.xml" << fixtures + "sec/users.SEC.xml" << "counter"
                              << "orvan::Subscription";
    QTest::addRow("modbus server") << "minimal.MBS.xml" << fixtures + "mbs/tcp-rtu.MBS.xml" << "counter"
                                   << "orvan::Subscription";
    QTest::addRow("alarms") << "minimal.AIF.xml" << fixtures + "aif/alarms.AIF.xml" << "counter"
                            << "orvan::AlarmTagSubscription";
    QTest::addRow("data logger") << "minimal.LGR.xml" << fixtures + "lgr/models.LGR.xml" << "counter"
                                 << "orvan::DataLoggerTagSubscription";
    QTest::addRow("system data") << "minimal.SDF.xml" << fixtures + "sdf/indirect-all.SDF.xml"
                                 << "systemdata.systemdatatag_1" << "orvan::CurrentPageSubscription";
}

// What the security, Modbus server, alarm, data logger and system data files subscribe
// reaches its tag through the loader: the tag has more subscriptions of that kind than in
// the project without them.
void tst_ProjectParser::fileSubscriptionsReachTheirTags()
{
    QFETCH(QString, file);
    QFETCH(QString, fixture);
    QFETCH(QString, tagName);
    QFETCH(QString, className);
    // Loads a project in a runtime of its own and counts the tag's subscriptions of the wanted
    // class. Nothing is carried over between the two loads being compared.
    const auto servedBy = [&](ProjectCopy& project) {
        Runtime runtime;
        if (!runtime.loadWindow())
            return -1;
        runtime.loader.parse(project.path());
        Tag* tag = runtime.tagManager.getTag(tagName);
        int count = 0;
        // A tag that does not exist gives an empty list and so a count of 0.
        for (Subscription* subscription : tag ? tag->getSubscriptions() : QList<Subscription*>()) {
            // Compares the name of the exact class. A subscription of a derived class is not
            // counted, so a row for the plain Subscription class is not satisfied by, say, an
            // alarm subscription.
            if (QLatin1String(subscription->metaObject()->className()) == className)
                ++count;
        }
        return count;
    };
    // The system tags, and a command script reading the counter for the users' actions.
    const auto prepare = [](ProjectCopy& project) {
        project.edit(project.fileOfKind(QStringLiteral("*.DBX.xml")), [](QString text) {
            QString group = QStringLiteral("<Group Name=\"SystemData\">");
            // Makes SystemDataTag_0 to SystemDataTag_5 with the indexes 10 to 15. Inside the group
            // "SystemData" the second one is found as "systemdata.systemdatatag_1".
            for (int i = 0; i < 6; ++i)
                group += QStringLiteral("<Tag Name=\"SystemDataTag_%1\" index=\"%2\" DataType=\"Signed integer 16\" "
                                        "InitValue=\"0\" SaveElement=\"false\" Address=\"\" EngMin=\"0\" EngMax=\"1000\" "
                                        "ClippingMode=\"false\" SetScale=\"false\" Device=\"\" RealPoint=\"false\"/>")
                             .arg(i).arg(10 + i);
            return text.replace(QStringLiteral("</TagLists>"), group + QStringLiteral("</Group></TagLists>"));
        });
        project.edit(project.fileOfKind(QStringLiteral("*.SIF.xml")), [](QString text) {
            return text.replace(QStringLiteral("<CommandLists size=\"0\"/>"),
                                QStringLiteral("<CommandLists size=\"1\"><Command Startup=\"1\" index=\"0\">"
                                               "<![CDATA[tag.getTag(\"counter\");]]></Command></CommandLists>"));
        });
    };
    ProjectCopy without;
    // Both copies get the same extra tags and script, so the file under test is the only
    // difference between the two counts.
    prepare(without);
    ProjectCopy with;
    prepare(with);
    // Points the fixture's tag name at a tag that the minimal project has. It is written "Counter"
    // while the rows look up "counter", so the case of the name is covered too.
    QVERIFY(writeTextFile(with.file(file), setXmlAttribute(readTextFile(fixture), QStringLiteral("TagName"),
                                                           QStringLiteral("Counter"))));
    const int before = servedBy(without);
    const int after = servedBy(with);
    QVERIFY2(after > before, qPrintable(QStringLiteral("%1 before, %2 after").arg(before).arg(after)));
}

void tst_ProjectParser::pageSubscriptionsFollowOpenPage()
{
    ProjectCopy project;
    const QString tagName = QStringLiteral("counter");
    addReaderPage(project, tagName);

    Runtime runtime;
    QVERIFY(runtime.loadWindow());
    runtime.loader.parse(project.path());
    COMPARE_WARNINGS(optionalFileWarnings());
    Tag* tag = runtime.tagManager.getTag(tagName);
    QVERIFY(tag);

    Subscription* pageSubscription = nullptr;
    // The subscription belongs to a page that has not been opened yet. The manager holds it from
    // the load onwards, but the tag does not list it until the page opens.
    for (Subscription* subscription : runtime.guiSubscriptionManager.getSubscriptions()) {
        if (subscription->getTagName() == tagName)
            pageSubscription = subscription;
    }
    QVERIFY2(pageSubscription, "the page's subscription is handed to the GUI subscription manager");
    const QString startPage = runtime.pageManager.currentPageName();
    QVERIFY(startPage != QLatin1String("reader"));
    // Being known to the manager is not enough: a closed page must not be served by the tag.
    QVERIFY(!tag->getSubscriptions().contains(pageSubscription));

    QVERIFY(runtime.pageManager.openPage(QStringLiteral("reader")));
    QVERIFY(tag->getSubscriptions().contains(pageSubscription));

    QVERIFY(runtime.pageManager.openPage(startPage));
    QVERIFY(!tag->getSubscriptions().contains(pageSubscription));

    // The second opening must attach the same object again, which shows that closing the page only
    // detaches the subscription and does not delete it.
    QVERIFY(runtime.pageManager.openPage(QStringLiteral("reader")));
    QVERIFY(tag->getSubscriptions().contains(pageSubscription));
}

// An exception that is not a parser's message (here out of memory while a page makes its objects)
// stops its step with a warning and a failed step in the report, not the process.
void tst_ProjectParser::unexpectedExceptionStopsItsStep()
{
    // Kept so that the real rectangle can be registered again afterwards with the same template.
    const QString rectangleTemplate = GUIFactory::templateName(QStringLiteral("Rectangle"));
    // The registration is static and outlives this test. It replaces the real factory function
    // until the registration after parse() restores it.
    GUIFactory::registerType(QStringLiteral("Rectangle"), [](QObject*) -> GUIObject* { throw std::bad_alloc(); },
                             rectangleTemplate);
    Runtime runtime;
    QVERIFY(runtime.loadWindow());
    LoadReport report;
    // The loader is given the address of a local object, so the report has to live until parse()
    // has returned.
    runtime.loader.setLoadReport(&report);
    runtime.loader.parse(minimalProject());
    // Restored before the first check. A failing check returns from the test at once, and the
    // throwing factory would then break every later test that loads a rectangle.
    GUIFactory::registerType(QStringLiteral("Rectangle"), &detail::createGUIObject<Rectangle>, rectangleTemplate);

    COMPARE_WARNINGS(optionalFileWarnings()
                         << QStringLiteral("parser.LegacyXPGParser|Exception:  \"Unexpected failure: out of memory\""));
    QVERIFY(!report.isCompleted());
    // The failed step is the last one in the report, so no later step ran or was recorded.
    const LoadReport::Step failed = report.getSteps().last();
    QCOMPARE(failed.step, QStringLiteral("page"));
    QVERIFY(!failed.ok);
    QCOMPARE(failed.message, QStringLiteral("Unexpected failure: out of memory"));
}

// A page file changed after the load (--watch): the page is built again and takes the old one's
// place, shown if it was; a version that fails changes nothing.
void tst_ProjectParser::reloadPageReplacesItInPlace()
{
    ProjectCopy project;
    const QString tagName = QStringLiteral("counter");
    const QString pageFile = QStringLiteral("Reader.XPG.xml");
    addReaderPage(project, tagName);

    Runtime runtime;
    QVERIFY(runtime.loadWindow());
    runtime.loader.parse(project.path());
    Tag* tag = runtime.tagManager.getTag(tagName);
    QVERIFY(tag);
    QVERIFY(runtime.pageManager.openPage(QStringLiteral("reader")));
    // QPointer becomes null when its object is deleted, so the test can tell that the page is gone
    // without touching freed memory. The old subscription is watched in the same way.
    const QPointer<Page> oldPage = runtime.pageManager.getPage(QStringLiteral("reader"));
    QVERIFY(oldPage);
    // The global script's subscription, and the page's while it is open.
    const auto pageSubscriptions = [&] {
        // Asks the manager anew on each call, because a reload replaces the subscription object.
        QList<Subscription*> found;
        for (Subscription* subscription : runtime.guiSubscriptionManager.getSubscriptions()) {
            if (subscription->getTagName() == tagName)
                found.append(subscription);
        }
        return found;
    };
    QCOMPARE(pageSubscriptions().size(), 1);
    const QPointer<Subscription> oldSubscription = pageSubscriptions().first();
    // Taken while the page is open, so it includes the page's own subscription. The count must be
    // the same after a reload, which rules out both a lost and a doubled one.
    const int served = tag->getSubscriptions().size();
    QVERIFY(tag->getSubscriptions().contains(oldSubscription.data()));
    const int objectsBefore = runtime.guiManager.getGUIObjects().size();

    project.edit(project.file(pageFile), [](const QString& text) {
        return setXmlAttribute(text, QStringLiteral("PageColor"), QStringLiteral("#00ff00"));
    });
    // Takes the file name without its directory, so it applies to the project of the preceding
    // parse().
    QVERIFY(runtime.loader.reloadPage(pageFile));
    Page* newPage = runtime.pageManager.getPage(QStringLiteral("reader"));
    QVERIFY(newPage);
    // The old page must be deleted by the time reloadPage() returns, not merely hidden or
    // unregistered.
    QVERIFY2(!oldPage, "the old page, with its objects, is gone");
    QVERIFY2(!oldSubscription, "the old page's subscription is gone");
    QCOMPARE(newPage->getBackgroundColor(), QColor(QStringLiteral("#00ff00")));
    QCOMPARE(runtime.pageManager.currentPageName(), QStringLiteral("reader"));
    QVERIFY(newPage->getItem() && newPage->getItem()->isVisible());
    // The new page serves the tag in the old one's place, once.
    QCOMPARE(pageSubscriptions().size(), 1);
    QCOMPARE(tag->getSubscriptions().size(), served);
    QVERIFY(tag->getSubscriptions().contains(pageSubscriptions().first()));
    // An unchanged total shows that the old objects left the GUI manager when the new ones joined
    // it.
    QCOMPARE(runtime.guiManager.getGUIObjects().size(), objectsBefore);
    QCOMPARE(runtime.objectsOf(newPage).size(), 1);

    // A version that fails its schema: thrown, and the page on screen stays as it was.
    project.edit(project.file(pageFile), [](QString text) {
        // Removes the attribute with the white space before it, so the file stays well-formed XML
        // and fails on its content alone.
        return text.remove(QRegularExpression(QStringLiteral("\\sPageColor=\"[^\"]*\"")));
    });
    // Unlike a bad page during parse(), which is logged, a failed reload is thrown to the caller.
    QCOMPARE(thrownMessage([&] { runtime.loader.reloadPage(pageFile); }),
             project.file(pageFile) + QStringLiteral(" is not valid"));
    QCOMPARE(runtime.pageManager.getPage(QStringLiteral("reader")), newPage);
    QCOMPARE(runtime.pageManager.currentPageName(), QStringLiteral("reader"));
    QCOMPARE(tag->getSubscriptions().size(), served);
    QCOMPARE(runtime.guiManager.getGUIObjects().size(), objectsBefore);

    // Unvalidated, the same file gets as far as the parser, which stops at the page's element:
    // what it had made of the new page is taken away again.
    QCoreApplication::instance()->setProperty("skip-validation", true);
    QCOMPARE(thrownMessage([&] { runtime.loader.reloadPage(pageFile); }),
             QStringLiteral("Reader:FileInformation:PageColor is NULL"));
    QCOMPARE(runtime.pageManager.getPage(QStringLiteral("reader")), newPage);
    // The parser had already begun a new page when it failed. The same object count as before
    // shows that nothing of the attempt is left behind.
    QCOMPARE(runtime.guiManager.getGUIObjects().size(), objectsBefore);
}

void tst_ProjectParser::fullscreenProperty_data()
{
    QTest::addColumn<QVariant>("fullscreen");
    QTest::addColumn<bool>("expected");
    QTest::addRow("not set") << QVariant() << false;
    QTest::addRow("false") << QVariant(false) << false;
    QTest::addRow("true") << QVariant(true) << true;
    // The property may arrive as text, so the loader has to convert the value to a bool and not
    // test for the bool type.
    QTest::addRow("text converting to true") << QVariant(QStringLiteral("true")) << true;
}

void tst_ProjectParser::fullscreenProperty()
{
    QFETCH(QVariant, fullscreen);
    QFETCH(bool, expected);
    // Set before the load, because the window state is expected to follow from parse().
    QCoreApplication::instance()->setProperty("fullscreen", fullscreen);
    Runtime runtime;
    QVERIFY(runtime.loadWindow());
    runtime.loader.parse(minimalProject());
    // Reset before the comparison and not after it: a failing comparison leaves the test at once,
    // and cleanup() does not clear this property.
    QCoreApplication::instance()->setProperty("fullscreen", QVariant());
    QCOMPARE(runtime.window->windowState() == Qt::WindowFullScreen, expected);
}

void tst_ProjectParser::windowWithoutWhatTheLoaderNeeds_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<QString>("message");
    // Empty QML means that the test loads nothing at all, which leaves the engine without root
    // objects.
    QTest::addRow("no root object") << QByteArray() << QStringLiteral("The QML engine has no root object");
    QTest::addRow("root is not a window") << QByteArray("import QtQuick 2.12\nItem { Item { objectName: \"content\" } }")
                                          << QStringLiteral("The root QML object is not a window");
    // The root is a proper window here, so only the lookup of the item by its object name can
    // fail.
    QTest::addRow("no content item") << QByteArray("import QtQuick 2.12\nimport OrvanTest 1.0\nRecordingWindow { Item { objectName: \"other\" } }")
                                     << QStringLiteral("The main window has no item named \"content\"");
}

void tst_ProjectParser::windowWithoutWhatTheLoaderNeeds()
{
    QFETCH(QByteArray, qml);
    QFETCH(QString, message);
    Runtime runtime;
    // Goes to the engine directly, because loadWindow() would report failure for a root that is
    // not a RecordingWindow. `window` therefore stays null, and progress() must not be called in
    // this test.
    if (!qml.isEmpty())
        runtime.engine.loadData(qml);
    // A window that cannot be used is a thrown error, not a logged one. It is found before any
    // project file is read, so there is neither a UUID nor a tag afterwards.
    QCOMPARE(thrownMessage([&] { runtime.loader.parse(minimalProject()); }), message);
    QVERIFY(runtime.loader.getUuid().isNull());
    QVERIFY(runtime.tagManager.getTags().isEmpty());
}

// Creates the application object, which the tests need for its dynamic properties and for opening
// windows, and runs the slots. The moc output is included below because the Q_OBJECT classes are
// defined in a source file and not in a header.
QTEST_MAIN(tst_ProjectParser)
#include "tst_projectparser.moc"
