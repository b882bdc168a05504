// The trend logging parser and the trend runtime: every container of an entry's name is
// configured, the first pen sets the value axis, stored trends go to the persistent trend
// manager, and pens sample their tag's values.

#include "LegacyLIFParser.h"
#include "gui/GUIFactory.h"
#include "gui/GUIObject.h"
#include "subscriptions/GUISubscription.h"
#include "subscriptions/SubscriptionManager.h"
#include "tags/AnalogTag.h"
#include "tags/TagDataType.h"
#include "trend/PersistentTrendManager.h"
#include "trend/TrendContainer.h"
#include "trend/TrendTag.h"

#include "ParserTestSupport.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

using namespace orvan;

namespace {

QString fixture(const QString& name)
{
    return fixturePath(QStringLiteral("lif"), name);
}

// Gives the pens' tag names in the container's order, so one comparison checks number, order and
// names.
QStringList penNames(const TrendContainer& container)
{
    QStringList names;
    for (const TrendTag* pen : container.getTrendTags())
        names.append(pen->getTagName());
    return names;
}

} // namespace

// Both managers are shared by the tests, while containers are local to a test. Later tests expect
// exactly their own container in the persistent manager, which holds only if a destroyed container
// leaves its list.
class tst_LIFParser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void configuresEveryContainerOfTheName();
    void storedTrendGoesToPersistentManager();
    void storedTrendIsNotStartedByTheParser();
    void longPeriodAndUnknownSavePath();
    void errors_data();
    void errors();
    void missingAttributeKeepsEarlierPens();
    void unmatchedEntryIsNotRead();
    void notInitialized();
    void pensSampleTheirTag();
    void suspendedContainerHoldsRedraws();
    void displayRangeLimitsSamples();
    void templateShowsPens();

private:
    // All three collaborators must be set before parse(). The hash decides which entries are read:
    // an entry whose name has no object in it is passed over.
    void configure(LegacyLIFParser& parser, const QHash<QString, GUIObject*>& objects)
    {
        parser.setSubscriptionFactory(subscriptionManager.getFactory());
        parser.setTrendObjects(objects);
        parser.setPersistentTrendManager(&persistentManager);
    }

    SubscriptionManager subscriptionManager;
    PersistentTrendManager persistentManager;
};

void tst_LIFParser::init()
{
    // Undoes the validation skip of unmatchedEntryIsNotRead(), so that the order of the tests does
    // not matter.
    QCoreApplication::instance()->setProperty("skip-validation", QVariant());
}

void tst_LIFParser::configuresEveryContainerOfTheName()
{
    TrendContainer first;
    TrendContainer second;
    TrendContainer other;
    GUIObject notATrend;
    // Trend objects of several pages, equal names all kept (as the loader gathers them).
    QMultiHash<QString, GUIObject*> objects;
    objects.insert(QStringLiteral("t1"), &first);
    // A plain GUIObject shares the name with two trends. It must be passed over without stopping
    // the parser from reaching both containers.
    objects.insert(QStringLiteral("t1"), &notATrend);
    objects.insert(QStringLiteral("t1"), &second);
    objects.insert(QStringLiteral("other"), &other);

    LegacyLIFParser parser;
    configure(parser, objects);
    parser.parse(fixture(QStringLiteral("trends.LIF.xml")));

    for (TrendContainer* container : { &first, &second }) {
        QCOMPARE(container->getSamplePeriod(), 1000);
        QCOMPARE(container->getSaveTrendData(), false);
        QCOMPARE(penNames(*container), QStringList({ "plant.temperature", "plant.level" }));
        const QList<TrendTag*> pens = container->getTrendTags();
        QCOMPARE(pens.at(0)->parent(), container);
        QCOMPARE(pens.at(0)->getColor(), QColor(255, 0, 0));
        QCOMPARE(pens.at(0)->getMaximum(), 150.5);
        QCOMPARE(pens.at(0)->getMinimum(), -20.0);
        QCOMPARE(pens.at(0)->getTagDescription(), QStringLiteral("Temperature"));
        QCOMPARE(pens.at(0)->getType(), int(QMetaType::Float));
        QCOMPARE(pens.at(1)->getColor(), QColor(0, 255, 0));
        QCOMPARE(pens.at(1)->getType(), int(QMetaType::UShort));
        // Only the first pen sets the value axis, though the second has a wider range.
        QCOMPARE(container->getMaximumY(), QVariant(150.5));
        QCOMPARE(container->getMinimumY(), QVariant(-20.0));
    }
    // Each container has pens of its own.
    QVERIFY(first.getTrendTags().at(0) != second.getTrendTags().at(0));
    QCOMPARE(other.getSamplePeriod(), 300);
    QCOMPARE(other.getSaveTrendData(), false); // "1" is not "true"
    QCOMPARE(other.getTrendTags().at(0)->getType(), 0); // "bit" is not "Bit"

    // One subscription per pen and container, bound to that container.
    const QList<Subscription*> subscriptions = *parser.getTrendSubscriptions();
    // Two pens in each of the two "t1" containers make four, and the pen of "other" makes five.
    // The plain GUIObject gets none.
    QCOMPARE(subscriptions.size(), 5);
    QMultiHash<GUIObject*, QString> bound;
    for (Subscription* subscription : subscriptions) {
        auto* gui = qobject_cast<GUISubscription*>(subscription);
        QVERIFY(gui);
        bound.insert(gui->getGUIObject(), gui->getTagName());
    }
    for (TrendContainer* container : { &first, &second }) {
        // A multi-hash returns equal keys in no useful order, so the names are sorted before they
        // are compared.
        QStringList names = bound.values(container);
        names.sort();
        QCOMPARE(names, QStringList({ "plant.level", "plant.temperature" }));
    }
    QCOMPARE(bound.values(&other), QStringList({ "plant.flag" }));

    // Logging starts from the event loop, not during the parse.
    QVERIFY(!first.isLogging());
    // QTRY_VERIFY runs the event loop until the condition holds or a timeout passes, which gives
    // the queued start its turn.
    QTRY_VERIFY(first.isLogging() && second.isLogging() && other.isLogging());
    // None of the three trends stores its data, so the persistent manager must not have been given
    // any.
    QVERIFY(persistentManager.getPersistentTrendObjects().isEmpty());
    qDeleteAll(subscriptions);
}

void tst_LIFParser::storedTrendGoesToPersistentManager()
{
    TrendContainer stored;
    LegacyLIFParser parser;
    // Only "stored" has an object, so the other entries of the same file are passed over.
    configure(parser, { { QStringLiteral("stored"), &stored } });
    parser.parse(fixture(QStringLiteral("trends.LIF.xml")));

    QCOMPARE(stored.getSamplePeriod(), 500);
    QCOMPARE(stored.getSaveTrendData(), true);
    QCOMPARE(stored.getStorageType(), PersistentDataHandler::StorageType(1));
    QCOMPARE(persistentManager.getPersistentTrendObjects(), QList<TrendContainer*>({ &stored }));
    QCOMPARE(stored.getTrendTags().at(0)->getType(), int(QMetaType::Int));
    // The persistent trend manager, not the parser, starts its logging.
    QTRY_VERIFY(stored.isLogging());
    qDeleteAll(*parser.getTrendSubscriptions());
}

// A period of INT_MAX tenths stays the longest period, and a "SavePath" that names no
// storage keeps the trend in internal memory rather than in a storage type that is no value
// of the enumeration.
// A stored trend starts logging when its persistent manager starts it, never on the parser's
// own: with the manager gone before the event loop runs, the trend stays still.
void tst_LIFParser::storedTrendIsNotStartedByTheParser()
{
    TrendContainer stored;
    LegacyLIFParser parser;
    {
        // A local manager replaces the shared one, so that it can be destroyed before the event
        // loop runs. This is why configure() is not used, and why the container is declared
        // outside the block: it has to outlive the manager.
        PersistentTrendManager persistent;
        parser.setSubscriptionFactory(subscriptionManager.getFactory());
        parser.setTrendObjects({ { QStringLiteral("stored"), &stored } });
        parser.setPersistentTrendManager(&persistent);
        parser.parse(fixture(QStringLiteral("trends.LIF.xml")));
        QCOMPARE(persistent.getPersistentTrendObjects(), QList<TrendContainer*>({ &stored }));
    }
    // Delivers events already posted, and the short wait then lets timers fire. A start by the
    // parser itself would show up in one of the two.
    QCoreApplication::sendPostedEvents();
    QTest::qWait(20);
    QVERIFY(!stored.isLogging());
    qDeleteAll(*parser.getTrendSubscriptions());
}

void tst_LIFParser::longPeriodAndUnknownSavePath()
{
    TrendContainer container;
    LegacyLIFParser parser;
    configure(parser, { { QStringLiteral("t1"), &container } });
    QTest::ignoreMessage(QtWarningMsg,
                         "Trend t1: SavePath 7 names no storage, internal memory is used");
    parser.parse(fixture(QStringLiteral("long-period-unknown-savepath.LIF.xml")));
    // The file counts tenths of a second, so milliseconds are 100 times as many. INT_MAX times 100
    // does not fit an int, and the period stays at INT_MAX.
    QCOMPARE(container.getSamplePeriod(), std::numeric_limits<int>::max());
    QCOMPARE(container.getStorageType(), PersistentDataHandler::InternalMemory);
    // Falling back to internal memory changes only where the data goes; the trend is still handed
    // to the persistent manager.
    QCOMPARE(persistentManager.getPersistentTrendObjects(), QList<TrendContainer*>({ &container }));
    qDeleteAll(*parser.getTrendSubscriptions());
}

void tst_LIFParser::errors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");

    for (const char* name : { "invalid-bad-color.LIF.xml", "invalid-no-pen.LIF.xml", "invalid-truncated.LIF.xml" }) {
        const QString path = fixture(QLatin1String(name));
        QTest::addRow("%s", name) << path << path + QLatin1String(" is not valid");
    }
    QTest::addRow("undeclared DataType missing") << fixture(QStringLiteral("no-datatype.LIF.xml"))
                                                 << QStringLiteral("DataType is NULL");
    // A comment among the pens is read as a pen, and has no attributes.
    QTest::addRow("comment among the pens") << fixture(QStringLiteral("comment-pen.LIF.xml"))
                                            << QStringLiteral("Description is NULL");
}

void tst_LIFParser::errors()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
    TrendContainer container;
    LegacyLIFParser parser;
    // The name must match the entry in the files. An unmatched entry is skipped unread, and the
    // attribute errors would never be thrown.
    configure(parser, { { QStringLiteral("t1"), &container } });
    QCOMPARE(thrownMessage([&] { parser.parse(path); }), message);
    // A parse that throws can leave subscriptions of the pens read before it, and those still have
    // to be freed.
    qDeleteAll(*parser.getTrendSubscriptions());
}

void tst_LIFParser::missingAttributeKeepsEarlierPens()
{
    TrendContainer container;
    LegacyLIFParser parser;
    configure(parser, { { QStringLiteral("t1"), &container } });
    // The parser throws a QString by value, so the macro has to name that type.
    QVERIFY_EXCEPTION_THROWN(parser.parse(fixture(QStringLiteral("no-datatype.LIF.xml"))), QString);
    // The period is applied before the pens are read, so it stays set after the exception. Pen "a"
    // was complete and keeps its subscription; the pen that threw adds neither a pen nor a
    // subscription.
    QCOMPARE(container.getSamplePeriod(), 200);
    QCOMPARE(penNames(container), QStringList({ "a" }));
    QCOMPARE(parser.getTrendSubscriptions()->size(), 1);
    qDeleteAll(*parser.getTrendSubscriptions());
}

void tst_LIFParser::unmatchedEntryIsNotRead()
{
    // No trend of that name: the pen without a DataType is never read.
    TrendContainer container;
    LegacyLIFParser parser;
    configure(parser, { { QStringLiteral("elsewhere"), &container } });
    parser.parse(fixture(QStringLiteral("no-datatype.LIF.xml")));
    QVERIFY(parser.getTrendSubscriptions()->isEmpty());
    QVERIFY(container.getTrendTags().isEmpty());
    // 0 is the untouched starting value: not even the settings of an unmatched entry are applied.
    QCOMPARE(container.getSamplePeriod(), 0);

    // Not XML, validation skipped: an empty document has no entries.
    QCoreApplication::instance()->setProperty("skip-validation", true);
    LegacyLIFParser broken;
    // Here the name does match, so the lack of pens can only come from the empty document.
    configure(broken, { { QStringLiteral("t1"), &container } });
    broken.parse(fixture(QStringLiteral("invalid-truncated.LIF.xml")));
    QVERIFY(container.getTrendTags().isEmpty());
}

void tst_LIFParser::notInitialized()
{
    TrendContainer container;
    LegacyLIFParser parser;
    // Everything is set except the persistent trend manager. Although the container matches an
    // entry, it must stay untouched.
    parser.setTrendObjects({ { QStringLiteral("t1"), &container } });
    parser.setSubscriptionFactory(subscriptionManager.getFactory());
    QCOMPARE(thrownMessage([&] { parser.parse(fixture(QStringLiteral("trends.LIF.xml"))); }),
             QStringLiteral("LegacyLIFParser not initialized correctly"));
    QVERIFY(container.getTrendTags().isEmpty());
}

void tst_LIFParser::pensSampleTheirTag()
{
    QVariant init(3.0);
    AnalogTag tag(QStringLiteral("level"), TagDataType::Float, init, false, QString(), 0, 100,
                  false, false, 1, 0);
    TrendContainer container;
    // The container is the pen's parent and frees it, so the test does not delete pens.
    auto* pen = new TrendTag(&container);
    pen->setTagName(QStringLiteral("level"));
    container.appendTrendTag(*pen);
    // The test owns this subscription. It is declared after the tag and the container, so it is
    // destroyed before both of them.
    QScopedPointer<Subscription> subscription(
        subscriptionManager.getFactory().create(QStringLiteral("trendtag"), QStringLiteral("level")));
    auto* gui = qobject_cast<GUISubscription*>(subscription.data());
    QVERIFY(gui);
    // The container is bound before the subscription joins the tag, because joining is what brings
    // the tag's present value, 3.0, to the pen; setValue() has not been called yet.
    gui->setGUIObject(container);
    tag.addSubscription(*gui);
    QTRY_COMPARE(pen->getValue().toDouble(), 3.0);

    container.setSamplePeriod(10);
    container.setStartLogging(true);
    QVERIFY(container.isLogging());
    QTRY_VERIFY(pen->getSamples().size() >= 2);
    tag.setValue(7.5);
    // The emptiness check must come first, as constLast() may not be called on an empty vector.
    // Samples of the old value may still come in, so the test waits until the newest one is 7.5.
    QTRY_VERIFY(!pen->getSamples().isEmpty() && pen->getSamples().constLast().y() == 7.5);
    const QVector<QPointF> samples = pen->getSamples();
    for (int i = 1; i < samples.size(); ++i)
        QVERIFY(samples.at(i).x() >= samples.at(i - 1).x());
    // The event loop does not run between copying the samples and this line, so no timer can add a
    // sample and the last points must agree.
    QCOMPARE(pen->points().constLast().toPointF(), samples.constLast());
    container.setStartLogging(false);
    QVERIFY(!container.isLogging());
}

void tst_LIFParser::suspendedContainerHoldsRedraws()
{
    TrendContainer container;
    auto* pen = new TrendTag(&container);
    container.appendTrendTag(*pen);
    pen->setValue(1);
    // The spy is attached after the pen has its value, so it counts only the signals of the steps
    // below.
    QSignalSpy redraws(&container, &TrendContainer::samplesChanged);
    container.setSuspendUpdate(true);
    container.sample();
    container.sample();
    QCOMPARE(redraws.count(), 0);
    // Suspending holds back the signal, not the data: both samples are kept. Resuming then sends
    // one signal for the two together, and after that each sample signals again.
    QCOMPARE(pen->getSamples().size(), 2);
    container.setSuspendUpdate(false);
    QCOMPARE(redraws.count(), 1);
    container.sample();
    QCOMPARE(redraws.count(), 2);
}

void tst_LIFParser::displayRangeLimitsSamples()
{
    TrendContainer container;
    auto* pen = new TrendTag(&container);
    container.appendTrendTag(*pen);
    container.setDisplayRange(1);
    container.setSamplePeriod(100);
    pen->setValue(QStringLiteral("not a number"));
    container.sample();
    // A value that cannot be read as a number adds no sample, so the count below starts from zero.
    QVERIFY(pen->getSamples().isEmpty());
    pen->setValue(2);
    for (int i = 0; i < 50; ++i)
        container.sample();
    // One second at 100 ms, kept twice over for scrolling back: two seconds plus a sample at
    // each edge.
    QCOMPARE(pen->getSamples().size(), 22);
}

void tst_LIFParser::templateShowsPens()
{
    QCOMPARE(GUIFactory::templateName(QStringLiteral("trendcontainer")), QStringLiteral("TrendContainer"));
    // Locals are destroyed in reverse order, so the engine outlives the factory and the root item.
    QQmlEngine engine;
    GUIFactory factory;
    factory.setEngine(&engine);
    QQuickItem root;
    auto* container = qobject_cast<TrendContainer*>(
        factory.create(QStringLiteral("trendcontainer"), &root, false));
    QVERIFY(container);
    container->setWidth(200);
    container->setHeight(100);
    container->setShowLegend(true);
    auto* pen = new TrendTag(container);
    pen->setTagDescription(QStringLiteral("Level"));
    container->appendTrendTag(*pen);
    QQuickItem* item = container->getContentItem();
    QVERIFY(item);
    QCOMPARE(item->width(), 200.0);
    // The children are found by object name, so renaming "plotArea" or "legend" in the template
    // breaks this test.
    auto* plot = item->findChild<QQuickItem*>(QStringLiteral("plotArea"));
    QVERIFY(plot);
    // With the legend shown, 100 - 8 - 18 leaves 74 for the plot.
    QCOMPARE(plot->height(), 100.0 - 8 - 18);
    auto* legend = item->findChild<QQuickItem*>(QStringLiteral("legend"));
    QVERIFY(legend && legend->isVisible());
}

// This test creates Quick items and a template, so it needs a GUI application and not the guiless
// main of the other parser tests.
QTEST_MAIN(tst_LIFParser)
#include "tst_lifparser.moc"
