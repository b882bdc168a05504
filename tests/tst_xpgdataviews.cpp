// Trends, data-log tables and alarm summaries of a page: what their details handlers set, and
// how the objects follow their samples, data logger models and alarm groups live.

#include "PageWindow.h"
#include "ParserTestSupport.h"
#include "XPGTestHarness.h"

#include "LegacyLIFParser.h"
#include "alarms/AlarmColumn.h"
#include "alarms/AlarmEventHandler.h"
#include "alarms/AlarmEventHandlerGroup.h"
#include "alarms/AlarmStatusColumn.h"
#include "alarms/AlarmSummaryGroup.h"
#include "datalogger/DataLoggerModel.h"
#include "gui/dataviews/AlarmSummary.h"
#include "gui/dataviews/AlarmSummaryModel.h"
#include "gui/dataviews/DataLoggerTable.h"
#include "gui/dataviews/DataLoggerTableColumn.h"
#include "gui/dataviews/DataLoggerTableModel.h"
#include "security/SecurityUser.h"
#include "trend/PersistentTrendManager.h"
#include "trend/TrendContainer.h"
#include "trend/TrendPlot.h"
#include "trend/TrendTag.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace orvan;

namespace {

using Attributes = QMap<QString, QString>;

// Each pair is written with a leading space, so the result can follow an element name directly, as
// in "<TrendDetails" + attributeText(...) + "/>". QMap iterates in key order, so the attributes
// come out sorted, not in the order a test lists them.
QString attributeText(const Attributes& attributes)
{
    QString text;
    // The two-argument form of arg() fills both places in one pass, so a value that itself
    // contains "%1" is not expanded again. Escaping keeps quotes, ampersands and angle brackets in
    // a value from breaking the XML.
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        text += QStringLiteral(" %1=\"%2\"").arg(it.key(), it.value().toHtmlEscaped());
    return text;
}

// Writes a page "Views" whose objects are the given "ObjectBase" elements.
QString writePage(const QTemporaryDir& dir, const QString& objects)
{
    const QString path = dir.filePath(QStringLiteral("Views.XPG.xml"));
    QFile file(path);
    // A file that cannot be opened gives an empty path, which ViewPage::parse() hands on to the
    // parser like any other.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    // The page measures 800 by 600. The expectations of oversizedTrendBoundedWithAWarning rest on
    // this size: a trend too wide is cut to 800, one too high to 600. The file's base name "Views"
    // is the prefix of the warnings and error texts the tests expect.
    file.write(QStringLiteral("<ZolmetPageFile><FileInformation X1=\"0\" Y1=\"0\" X2=\"800\" Y2=\"600\" "
                              "PageType=\"Base\" PageColor=\"#808080\" OpenCommandIndex=\"-1\" "
                              "CloseCommandIndex=\"-1\" Level=\"0\"/><NumberOfObjectBase>%1"
                              "</NumberOfObjectBase></ZolmetPageFile>")
                   .arg(objects)
                   .toUtf8());
    return path;
}

// The object starts at (0, 0), so its right and bottom edges equal the width and height given. The
// index is the number ViewPage::object() looks the object up by. The details go in as ready-made
// XML and are not escaped here, and neither is the name.
QString objectBase(int index, const QString& name, int width, int height, const QString& details)
{
    // Name and details are filled in together by the last arg(), so a percent sign followed by a
    // digit in the name cannot be taken for the place of the details.
    return QStringLiteral("<ObjectBase index=\"%1\" ObjectX1=\"0\" ObjectY1=\"0\" ObjectX2=\"%2\" ObjectY2=\"%3\" "
                          "ObjectText=\"%4\">%5</ObjectBase>")
        .arg(index)
        .arg(width)
        .arg(height)
        .arg(name, details);
}

// The first argument is a copy, so the defaults passed in stay as they are. A change replaces the
// value of the same key or adds a new key. A key cannot be taken away like this; tests that need
// one missing call remove() themselves.
Attributes withChanges(Attributes attributes, const Attributes& changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        attributes.insert(it.key(), it.value());
    return attributes;
}

// A complete and valid set: every switch is "true" and the range of 10 minutes becomes 600 seconds
// in the container. Tests state just their differences from it, so a changed value here shifts the
// expected results of trendSettings and of the plain trend used for drawing.
Attributes trendAttributes()
{
    return {
        { "DisplayRangeMinute", "10" }, { "GridColor", "#808080" }, { "TrendBackgroundColor", "#000010" },
        { "BackgroundColor", "#ffffff" }, { "RightBasis", "true" }, { "XGridNo", "4" }, { "YGridNo", "3" },
        { "ToolOK", "true" }, { "GridOK", "true" }, { "LegendOK", "true" }, { "LegendDateOK", "true" },
        { "DateType", "yy/MM/dd" }, { "ShowYAxisLabels", "true" }, { "ShowXAxisLabels", "true" },
    };
}

// Shared by the data-log table and the alarm summary. The alarm summary has no FontColor, so
// alarmAttributes() takes that one out again.
Attributes textAttributes()
{
    return {
        { "FontName", "Sans" }, { "Italic", "false" }, { "Underline", "false" }, { "Weight", "4" },
        { "FontSize", "10" }, { "Format", "0" }, { "FontColor", "#000000" },
    };
}

// DspOption is a set of bits: 1 date, 2 time, 4 maximum, 8 minimum, 16 average, 32 sum. The
// default 3 therefore shows date and time without statistics. LogModelIdx 0 picks the model "log"
// that ViewPage registers first.
Attributes datalogAttributes()
{
    Attributes attributes = textAttributes();
    attributes.insert({ { "DateType", "yy/MM/dd" }, { "ValueType", "0" }, { "DspOption", "3" },
                        { "LogModelIdx", "0" }, { "XCellNo", "6" }, { "ColumnType", "0" } });
    return attributes;
}

// Every level gets three colours that contain its digit, so a mix-up of levels or of the three
// kinds shows in a comparison. Level 3 gives acknowledgment #003000, occurs #ff0003 and release
// #0000f3. The digit must stay a single character, since a level of 10 would make seven
// hexadecimal digits.
QString alarmColorSettings()
{
    QString settings;
    for (int level = 0; level < 8; ++level) {
        const QString digit = QString::number(level);
        settings += "<AlarmColorSetting index=\"" + digit + "\" Acknowledgment=\"#00" + digit + "000\" Occurs=\"#ff000"
            + digit + "\" Release=\"#0000f" + digit + "\"/>";
    }
    return QStringLiteral("<AlarmColorSettingLists>") + settings + QStringLiteral("</AlarmColorSettingLists>");
}

// All four filters are off, so a test switches on what it examines. InitGroup 0 is the number
// under which AlarmFixture registers its group; a summary parsed with these attributes therefore
// finds a group once the parser has the fixture's manager.
Attributes alarmAttributes()
{
    Attributes attributes = textAttributes();
    attributes.remove(QStringLiteral("FontColor"));
    attributes.insert({ { "ShowOccur", "false" }, { "ShowAck", "false" }, { "ShowRelease", "false" },
                        { "ShowActive", "false" }, { "ShowHeader", "true" }, { "UseOutlines", "true" },
                        { "ShowTool", "false" }, { "ActClearNewEvent", "false" }, { "InitGroup", "0" } });
    return attributes;
}

// The type doubles as the column title. ItemWidth is in tens of pixels, so the 10 here makes a
// column 100 pixels wide. Whatever is in extra is placed inside the element as it stands and must
// bring its own leading space.
QString alarmColumn(const QString& type, int columnIndex, const QString& extra = QString())
{
    return QStringLiteral("<Alarm AlarmItemEnable=\"1\" AlarmItemName=\"%1\" ItemWidth=\"10\" ColumnType=\"%1\" "
                          "ColumnIndex=\"%2\" TagIndex=\"0\" ValuePoint=\"1\"%3/>")
        .arg(type)
        .arg(columnIndex)
        .arg(extra);
}

// The colour settings for all eight levels follow the columns inside the same element, so any
// summary built with this has its level colours set.
QString alarmDetails(const Attributes& attributes, const QString& columns)
{
    return QStringLiteral("<AlarmDetails%1><AlarmColumns>%2</AlarmColumns>%3</AlarmDetails>")
        .arg(attributeText(attributes), columns, alarmColorSettings());
}

// A page parsed from generated objects, with a data logger model "log" of the tags given.
class ViewPage
{
public:
    // Everything the parser looks up while reading a data-log table has to be in place before
    // parse(): the model's name, its tag names and its display names. All three lists have one
    // entry, at position 0, which is what LogModelIdx "0" refers to. The display names are the
    // tags in upper case, so a test can tell which of the two a column shows.
    explicit ViewPage(const QStringList& logTags = { "a", "b", "c" })
    {
        harness.modelNames << QStringLiteral("log");
        QStringList displayNames;
        for (const QString& tag : logTags)
            displayNames << tag.toUpper();
        harness.parser->setInOrderDataLoggerTagNames({ logTags });
        harness.parser->setDataLoggerDisplayNames({ displayNames });
        model = new DataLoggerModel(QStringLiteral("log"), PersistentDataHandler::InternalMemory);
        // Each tag is formatted with one decimal, which is why 12.345 appears as "12.3" in a table
        // that sets no format of its own.
        for (const QString& tag : logTags) {
            model->addTagname(tag);
            model->addTagValueDisplayFormat(tag, 1, false, QMetaType::Float);
        }
        // The parser finds the model through this manager by name. Listing the name in modelNames
        // alone is not enough, as datalogWithoutModel shows with a name the manager does not know.
        harness.dataLoggerManager.addModel(model);
    }

    // Returns the error text of the parse, or an empty string when it succeeded. Tests compare
    // with QString(), so that a failure prints the parser's message.
    QString parse(const QString& objects)
    {
        if (!dir.isValid())
            return QStringLiteral("no temporary directory");
        return harness.parseErrorAt(writePage(dir, objects));
    }

    // The index is the "index" attribute of the ObjectBase element, counted from 1 in these tests.
    // Callers check the pointer before they use it, because an object that did not come out as
    // expected would otherwise crash the test instead of failing it.
    template<typename T>
    T* object(int index) const
    {
        return harness.object<T>(index);
    }

    // Declared ahead of the harness and therefore destroyed after it: the directory with the page
    // file is removed once the page is gone.
    QTemporaryDir dir;
    XPGTestHarness harness;
    // Kept for feeding samples directly from a test. ViewPage does not delete it; it was handed to
    // the harness's data logger manager.
    DataLoggerModel* model = nullptr;
};

// A trend of 300 by 200 at the page's corner with a plot of 292 by 192 at (4, 4): no labels,
// legend or controls. Display range 10 minutes, value axis 0 to 100.
constexpr int PlotLeft = 4;
constexpr int PlotTop = 4;
constexpr int PlotWidth = 292;
constexpr int PlotHeight = 192;
// These two must match TrendBackgroundColor and GridColor in trendAttributes(), because
// trendDrawsPens compares pixels with them exactly.
const QColor PlotColor("#000010");
const QColor GridColor("#808080");

// Labels, legend and tools are off so that the plot fills the object except for its 4 pixel border
// and pixel positions can be computed. YGridNo 0 removes the horizontal lines, which a vertical
// scan for a pen would otherwise cross. The four vertical lines stay, and trendDrawsPens counts
// them.
Attributes plainTrendAttributes(bool rightBased)
{
    return withChanges(trendAttributes(), { { "RightBasis", rightBased ? "true" : "false" },
                                            { "ShowYAxisLabels", "false" }, { "ShowXAxisLabels", "false" },
                                            { "LegendOK", "false" }, { "ToolOK", "false" }, { "YGridNo", "0" } });
}

// The plain trend as object 1 of the page, its value axis 0 to 100; null when it failed.
TrendContainer* placePlainTrend(ViewPage& page, bool rightBased)
{
    const QString details = "<TrendDetails" + attributeText(plainTrendAttributes(rightBased)) + "/>";
    if (!page.parse(objectBase(1, "Trend", 300, 200, details)).isEmpty())
        return nullptr;
    auto* trend = page.object<TrendContainer>(1);
    if (trend) {
        // With the axis fixed at 0 to 100, a value's row follows from the plot: 50 lies at 4 + 96
        // = 100, 25 at 4 + 144 = 148 and 90 at about 4 + 19 = 23. The tests compute their rows
        // this way.
        trend->setMinimumY(0);
        trend->setMaximumY(100);
    }
    return trend;
}

// A new pen has no samples. Tests set its value and then call sampleAt() on the trend, which
// records the current value of every pen at that time; a value stays in force until the next
// setValue().
TrendTag* addPen(TrendContainer& trend, const QColor& color)
{
    auto* pen = new TrendTag(&trend);
    pen->setColor(color);
    trend.appendTrendTag(*pen);
    return pen;
}

// Whether a pixel is mostly the colour (antialiased lines blend at their edges).
bool near(const QColor& actual, const QColor& expected)
{
    // All three channels have to be within 80. A blended (180, 0, 5) still counts as red, being 75
    // off in the red channel. The grey grid is not mistaken for red, since (128, 128, 128) is 127
    // or more away in every channel, and neither is the dark plot background.
    return qAbs(actual.red() - expected.red()) < 80 && qAbs(actual.green() - expected.green()) < 80
        && qAbs(actual.blue() - expected.blue()) < 80;
}

// Whether the colour is in the column x between the rows.
bool columnHas(const QImage& image, int x, int top, int bottom, const QColor& color)
{
    // Both end rows belong to the range, so a scan from half - 1 to half + 1 looks at three
    // pixels. This gives a line room to land a pixel higher or lower after rounding.
    for (int y = top; y <= bottom; ++y) {
        if (near(image.pixelColor(x, y), color))
            return true;
    }
    return false;
}

// An item of the tree by object name; Repeater-made items are only visual children.
QQuickItem* findItem(QQuickItem* parent, const QString& name)
{
    // Searches depth first: a child is compared before its own subtree, and the first match wins.
    // The item passed in is not compared itself and must not be null. QObject::findChild() follows
    // QObject ownership instead, so it would miss delegates that have only a visual parent.
    const QList<QQuickItem*> children = parent->childItems();
    for (QQuickItem* child : children) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// "name:index:width" for each column of a table, in the order handed over.
QString describeColumns(const DataLoggerTable& table)
{
    QStringList parts;
    const QVector<DataLoggerTableColumn*> columns = table.getDataLoggerColumns();
    for (const DataLoggerTableColumn* column : columns) {
        // A tag "a" at position 1 and 133 pixels wide reads "a:1:133". One string per table lets a
        // single comparison cover names, positions and widths.
        parts << QStringLiteral("%1:%2:%3").arg(column->getName()).arg(column->getColumnIndex()).arg(column->getWidth());
    }
    return parts.join(QLatin1Char(' '));
}

// An alarm group with one alarm on a tag value above 10, as the alarm file builds it.
struct AlarmFixture
{
    // Builds two handlers, for tag0 and tag1, with levels 0 and 1. Both raise when the value is
    // greater than 10, so the tests use 20 or 30 to raise and 5 or 0 to clear. The group already
    // exists here, because member initialisers run before the constructor body.
    AlarmFixture()
    {
        auto* handlers = new AlarmEventHandlerGroup;
        for (int i = 0; i < 2; ++i) {
            auto* handler = new AlarmEventHandler(nullptr);
            handler->setTagname(QStringLiteral("tag%1").arg(i));
            handler->setAlarmDescription(QStringLiteral("Alarm %1").arg(i));
            handler->setAlarmLevel(i);
            handler->setConditionValue(QVariant(10.0f));
            handler->setConditionOperator(GreaterThan);
            handler->setAckScript(QStringLiteral("ack%1").arg(i));
            handlers->addAlarmEventHandler(*handler);
            // The index ties a row to its alarm: the event data sent to the group carries it as
            // "handlerIndex", and an acknowledged row leads back to the handler whose script is
            // asked for.
            handler->setHandlerIndex(i);
            // Sender and receiver live in the same thread, so these connections call the group
            // directly. A row is there as soon as updateValue() returns, and tests can compare
            // without running the event loop.
            QObject::connect(handler, &AlarmEventHandler::alarmSet, group, &AlarmSummaryGroup::createAlarmSetRow);
            QObject::connect(handler, &AlarmEventHandler::alarmCleared, group,
                             &AlarmSummaryGroup::createAlarmClearedRow);
            // The local group pointer hides the member list of the same name, hence this->.
            this->handlers << handler;
        }
        group->setAlarmEventHandlerGroup(handlers);
        // Registered under number 0, the number that InitGroup "0" and setInitialAlarmGroup(0)
        // refer to. No other number is registered, which alarmUnknownGroup relies on.
        manager.addAlarmSummaryGroups(0, *group);
    }

    // Summaries connect to this manager. Most tests declare the fixture before the page or
    // summary, so that the manager outlives what is connected to it.
    AlarmManager manager;
    AlarmSummaryGroup* group = new AlarmSummaryGroup(nullptr);
    // The position equals the handler index, so handlers.at(0) is the source of "Alarm 0".
    QList<AlarmEventHandler*> handlers;
};

// A summary of the fixture's group with a description and a status column.
void configureSummary(AlarmSummary& summary, AlarmManager& manager)
{
    // The column index fixes the order of the cells: description at 0 and state at 1 give the
    // "Alarm 0/Warning" that describeRows() returns.
    auto* description = new AlarmColumn(nullptr);
    description->addAlarmColumn(QStringLiteral("Text"), AlarmColumn::AlarmDescription, 0, 100, -1);
    auto* status = new AlarmStatusColumn(nullptr);
    status->addAlarmColumn(QStringLiteral("State"), AlarmColumn::AlarmStatus, 1, 100, -1);
    QList<AlarmColumn*> columns { description, status };
    summary.addAlarmColumns(columns);
    // The colours are given in the order raised, cleared, acknowledged. Level 0 is red when raised
    // and blue when cleared, and summaryFollowsAlarms sees level 1 turn from #ff8000 to #00ff80 on
    // acknowledging.
    summary.addAlarmLevelColors(0, QColor("#ff0000"), QColor("#0000ff"), QColor("#00ff00"));
    summary.addAlarmLevelColors(1, QColor("#ff8000"), QColor("#0080ff"), QColor("#00ff80"));
    // The group number is set before the summary is connected, so that the connection can attach
    // the summary to that group.
    summary.setInitialAlarmGroup(0);
    manager.addAlarmSummary(summary);
    manager.connectAlarmSummary(summary);
}

// "description/state" of every shown row, newest first.
QString describeRows(const AlarmSummary& summary)
{
    // Reads the model and not the group, so the result reflects the filters and the summary's own
    // order. A summary without rows gives an empty string.
    const AlarmSummaryModel* model = summary.getRowModel();
    QStringList rows;
    for (int i = 0; i < model->rowCount(); ++i)
        rows << model->cellsAt(i).join(QLatin1Char('/'));
    return rows.join(QLatin1String(", "));
}

} // namespace

// Qt Test runs the private slots in the order declared, with initTestCase() once at the start. A
// slot ending in "_data" supplies the rows for the test of the same name, which then runs once per
// row. Each test builds its own page, trend or alarm fixture, so the one state they share is the
// application's "skip-validation" property. The tests first cover what is read from the page file,
// then how the objects follow live data, though trends have both in one group.
class tst_XPGDataViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void trendSettings_data();
    void trendSettings();
    void trendWithoutUsableRange_data();
    void trendWithoutUsableRange();
    void trendHandedOnByName();

    void trendDrawsPens_data();
    void trendDrawsPens();
    void trendAppendsWithoutRedrawing();
    void oversizedTrendBoundedWithAWarning_data();
    void oversizedTrendBoundedWithAWarning();
    void trendControlsScrollThroughKeptSamples();
    void trendSamplesWhenLoggingStarts();

    void datalogColumns_data();
    void datalogColumns();
    void datalogValueFormat_data();
    void datalogValueFormat();
    void datalogWithoutModel_data();
    void datalogWithoutModel();

    void alarmFilters_data();
    void alarmFilters();
    void alarmColumns();
    void alarmTextsAndColours();
    void alarmUnknownGroup();
    void missingAttribute_data();
    void missingAttribute();

    void summaryFollowsAlarms();
    void summaryFilters_data();
    void summaryFilters();
    void summaryKeepsTheSavedRowLimit_data();
    void summaryKeepsTheSavedRowLimit();
    void summaryAcknowledgeBehindLevel();
    void summaryRowTouchAcknowledges();

    void tableRowsAndStatistics();
    void tableFollowsDroppedBlocks();
    void tableWiderThanItsObjectScrollsSideways_data();
    void tableWiderThanItsObjectScrollsSideways();
    void alarmTimeShowsTheTimeOfDayFirst();
    void tableStatisticsFollowDroppedRows_data();
    void tableStatisticsFollowDroppedRows();
};

// Gives the property a known value before any page is parsed. missingAttribute is the one test
// that sets it to true, around its own parse.
void tst_XPGDataViews::initTestCase()
{
    QCoreApplication::instance()->setProperty("skip-validation", false);
}

// Each row names its changes to trendAttributes() and what should come of them. The flags follow
// different rules: RightBasis and ToolOK are false for "0", "false" in any letter case and the
// empty text, and true otherwise, while the axis labels are shown for exactly "true".
void tst_XPGDataViews::trendSettings_data()
{
    QTest::addColumn<Attributes>("changes");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("xGrid");
    QTest::addColumn<int>("yGrid");
    QTest::addColumn<bool>("controls");
    QTest::addColumn<bool>("xLabels");

    QTest::addRow("right-based") << Attributes() << false << 4 << 3 << true << true;
    QTest::addRow("RightBasis FALSE inverts") << Attributes { { "RightBasis", "FALSE" } } << true << 4 << 3 << true
                                              << true;
    QTest::addRow("RightBasis 0 inverts") << Attributes { { "RightBasis", "0" } } << true << 4 << 3 << true << true;
    QTest::addRow("empty RightBasis inverts") << Attributes { { "RightBasis", "" } } << true << 4 << 3 << true << true;
    QTest::addRow("RightBasis yes is right-based") << Attributes { { "RightBasis", "yes" } } << false << 4 << 3 << true
                                                   << true;
    // XGridNo is 9 here so that an expected 0 cannot be confused with a default. With the grid
    // switched off, neither count is taken over from the file.
    QTest::addRow("GridOK false leaves the grid counts")
        << Attributes { { "GridOK", "false" }, { "XGridNo", "9" } } << false << 0 << 0 << true << true;
    QTest::addRow("ToolOK is variant true") << Attributes { { "ToolOK", "1" } } << false << 4 << 3 << true << true;
    QTest::addRow("ToolOK False") << Attributes { { "ToolOK", "False" } } << false << 4 << 3 << false << true;
    QTest::addRow("axis labels need exactly true") << Attributes { { "ShowXAxisLabels", "TRUE" } } << false << 4 << 3
                                                   << true << false;
}

void tst_XPGDataViews::trendSettings()
{
    QFETCH(Attributes, changes);
    QFETCH(bool, inverted);
    QFETCH(int, xGrid);
    QFETCH(int, yGrid);
    QFETCH(bool, controls);
    QFETCH(bool, xLabels);

    // The comparisons that do not depend on the row, such as legend and colours, are repeated for
    // all rows and so also show that a changed attribute leaves the others alone.
    const Attributes attributes = withChanges(trendAttributes(), changes);
    ViewPage page;
    QCOMPARE(page.parse(objectBase(1, "Trend1", 300, 200, "<TrendDetails" + attributeText(attributes) + "/>")),
             QString());
    auto* trend = page.object<TrendContainer>(1);
    QVERIFY(trend);
    // The attribute is in minutes and the container counts seconds: 10 * 60 = 600.
    QCOMPARE(trend->getDisplayRange(), 600);
    QCOMPARE(trend->isInverted(), inverted);
    QCOMPARE(trend->getXGridLineCount(), xGrid);
    QCOMPARE(trend->getYGridLineCount(), yGrid);
    QCOMPARE(trend->getShowControls(), controls);
    QCOMPARE(trend->getShowXAxisLabels(), xLabels);
    QVERIFY(trend->getShowYAxisLabels());
    QVERIFY(trend->getShowLegend());
    QVERIFY(trend->getShowDate());
    QCOMPARE(trend->getDateFormat(), QStringLiteral("yy/MM/dd"));
    QCOMPARE(trend->getGridColor(), QColor("#808080"));
    QCOMPARE(trend->getPlotAreaBackgroundColor(), QColor("#000010"));
    QCOMPARE(trend->getBackgroundColor(), QColor("#ffffff"));
}

// The last value is roughly 694 days. All three are readable numbers, so the page itself loads
// without an error and the trend falls back to a range of 0.
void tst_XPGDataViews::trendWithoutUsableRange_data()
{
    QTest::addColumn<QString>("minutes");
    QTest::addRow("zero") << "0";
    QTest::addRow("negative") << "-5";
    QTest::addRow("beyond a month") << "1000000";
}

void tst_XPGDataViews::trendWithoutUsableRange()
{
    QFETCH(QString, minutes);

    Attributes attributes = trendAttributes();
    attributes.insert(QStringLiteral("DisplayRangeMinute"), minutes);
    ViewPage page;
    // Has to be announced before the parse. Qt Test swallows the message and fails the test if it
    // does not arrive, so this line is also the check that the warning is given with exactly this
    // text.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Views: trend Trend1 has a display range of %1 "
                                                                 "minutes and shows nothing")
                                                      .arg(minutes)));
    QCOMPARE(page.parse(objectBase(1, "Trend1", 300, 200, "<TrendDetails" + attributeText(attributes) + "/>")),
             QString());
    auto* trend = page.object<TrendContainer>(1);
    QVERIFY(trend);
    QCOMPARE(trend->getDisplayRange(), 0);
    // Sampling still works; nothing is drawn for an empty range.
    auto* pen = new TrendTag(trend);
    trend->appendTrendTag(*pen);
    pen->setValue(1);
    trend->sample();
    QCOMPARE(pen->getSamples().size(), 1);
}

// Names are folded to lower case when the page is read. "Flow" and "FLOW" thus become one entry
// and "T1" is found as "t1", which leaves two entries for three objects.
void tst_XPGDataViews::trendHandedOnByName()
{
    const QString details = "<TrendDetails" + attributeText(trendAttributes()) + "/>";
    ViewPage page;
    QCOMPARE(page.parse(objectBase(1, "Flow", 300, 200, details) + objectBase(2, "FLOW", 300, 200, details)
                        + objectBase(3, "T1", 300, 200, details)),
             QString());
    const QHash<QString, GUIObject*> trends = page.harness.parser->getTrendObjects();
    QCOMPARE(trends.size(), 2);
    // A later trend of the same name on the page takes the name over.
    QCOMPARE(trends.value(QStringLiteral("flow")), page.object<GUIObject>(2));
    QCOMPARE(page.object<TrendContainer>(3)->getName(), QStringLiteral("t1"));

    // The trend logging file finds the trend by that name and gives it its pens.
    LegacyLIFParser lif;
    PersistentTrendManager persistent;
    // The parser of the logging file needs the manager, the subscription factory and the trends
    // before parse(); it looks the trends up by name in the hash that came out of the page.
    lif.setPersistentTrendManager(&persistent);
    lif.setSubscriptionFactory(page.harness.subscriptionManager.getFactory());
    lif.setTrendObjects(trends);
    // thrownMessage() returns this text when the call ends without an exception, so a failing
    // comparison shows what was thrown.
    QCOMPARE(thrownMessage([&] { lif.parse(fixturePath(QStringLiteral("lif"), QStringLiteral("trends.LIF.xml"))); }),
             QStringLiteral("<nothing thrown>"));
    auto* trend = page.object<TrendContainer>(3);
    // Two pens, a period of 1000 milliseconds and red for the first pen come from the logging
    // file; the page gave the trend none of them.
    QCOMPARE(trend->getTrendTags().size(), 2);
    QCOMPARE(trend->getSamplePeriod(), 1000);
    QCOMPARE(trend->getTrendTags().constFirst()->getColor(), QColor("#ff0000"));
    // The subscriptions made during the parse are left to the caller, so the test deletes them.
    // qDeleteAll() deletes the elements and leaves the container as it is.
    qDeleteAll(*lif.getTrendSubscriptions());
}

void tst_XPGDataViews::trendDrawsPens_data()
{
    QTest::addColumn<bool>("rightBased");
    QTest::addRow("right-based: newest at the right edge") << true;
    QTest::addRow("left-based: newest at the left edge") << false;
}

// Draws two constant pens over part of the range and then reads single pixel columns of the image,
// once inside the part that has samples and once outside it.
void tst_XPGDataViews::trendDrawsPens()
{
    QFETCH(bool, rightBased);

    ViewPage page;
    TrendContainer* trend = placePlainTrend(page, rightBased);
    QVERIFY(trend);
    TrendTag* red = addPen(*trend, Qt::red);
    TrendTag* green = addPen(*trend, Qt::green);
    // The newest quarter of the range: 150 samples a second apart.
    const qint64 start = qint64(1700000000) * 1000;
    red->setValue(50);
    green->setValue(25);
    for (int i = 0; i < 150; ++i)
        trend->sampleAt(start + i * 1000);

    const QImage image = page.harness.grabPage(QSize(300, 200));
    // A quarter of 292 pixels is 73. Right-based, the samples cover about 223 to 296, so column
    // 266 is inside and column 91 outside. Left-based, they cover about 4 to 77, with column 33
    // inside and column 208 outside.
    const int newSide = rightBased ? PlotLeft + PlotWidth * 9 / 10 : PlotLeft + PlotWidth / 10;
    const int oldSide = rightBased ? PlotLeft + PlotWidth * 3 / 10 : PlotLeft + PlotWidth * 7 / 10;
    // Each pen at its value's height on the axis.
    const int half = PlotTop + PlotHeight / 2;
    const int quarter = PlotTop + PlotHeight * 3 / 4;
    QVERIFY(columnHas(image, newSide, half - 1, half + 1, Qt::red));
    QVERIFY(columnHas(image, newSide, quarter - 1, quarter + 1, Qt::green));
    // Stops 10 rows above the red line at row 100, so the line's own soft edge is not counted. It
    // shows that the pen is a line and not a filled area.
    QVERIFY(!columnHas(image, newSide, PlotTop + 20, half - 10, Qt::red));
    // Nothing where no sample is.
    QVERIFY(!columnHas(image, oldSide, PlotTop, PlotTop + PlotHeight - 1, Qt::red));
    QVERIFY(!columnHas(image, oldSide, PlotTop, PlotTop + PlotHeight - 1, Qt::green));

    // The vertical grid: four lines across the plot, in the grid colour.
    int gridLines = 0;
    // Row 14 is well above both pens, at rows 100 and 148, so the pixels here are either grid or
    // background.
    const int row = PlotTop + 10;
    for (int x = PlotLeft; x < PlotLeft + PlotWidth; ++x) {
        // An exact comparison, so a grid line blended over two pixels would not be counted. The
        // total of 4 holds just when every line is one clean pixel wide.
        if (image.pixelColor(x, row) == GridColor)
            ++gridLines;
    }
    QCOMPARE(gridLines, 4);
    QCOMPARE(image.pixelColor(PlotLeft + 10, row), PlotColor);
}

// Checks that new samples are added to what is already drawn. The plot is split into tiles and
// counts how often it draws a tile from scratch; the test compares that count before and after a
// few more samples.
void tst_XPGDataViews::trendAppendsWithoutRedrawing()
{
    ViewPage page;
    TrendContainer* trend = placePlainTrend(page, true);
    QVERIFY(trend);
    TrendTag* pen = addPen(*trend, Qt::red);
    pen->setValue(50);
    const qint64 start = qint64(1700000000) * 1000;
    // 600 samples a second apart fill the range of 600 seconds, so the line reaches across the
    // whole plot before the counter is read.
    for (int i = 0; i < 600; ++i)
        trend->sampleAt(start + i * 1000);
    QImage image = page.harness.grabPage(QSize(300, 200));
    // The plot item publishes its counters as properties, which spares the test from knowing its
    // type. They are read after the first picture, so the initial drawing of all tiles is not held
    // against the samples that follow.
    QQuickItem* plot = trend->getContentItem()->findChild<QQuickItem*>(QStringLiteral("pens"));
    QVERIFY(plot);
    const int tiles = plot->property("tileCount").toInt();
    const int wholeDraws = plot->property("wholeTileDraws").toInt();
    // 292 / 64 is 4 in whole numbers. The check makes sure that there are several tiles, as
    // otherwise the limit of one whole draw below would prove little.
    QVERIFY(tiles >= PlotWidth / 64);

    // Ten more samples move the view by five pixels: at most one tile comes into view and
    // is drawn whole; the others only get the new segments.
    pen->setValue(90);
    for (int i = 600; i < 610; ++i)
        trend->sampleAt(start + i * 1000);
    QVERIFY(plot->property("wholeTileDraws").toInt() - wholeDraws <= 1);
    image = page.harness.grabPage(QSize(300, 200));
    // Two pixels in from the right edge is column 294, inside the few pixels drawn at 90. There
    // the pen must be at row 23 and not at row 100, while the middle of the plot still has the old
    // line.
    const int newest = PlotLeft + PlotWidth - 2;
    const int high = PlotTop + PlotHeight / 10;
    QVERIFY(columnHas(image, newest, high - 1, high + 1, Qt::red));
    QVERIFY(!columnHas(image, newest, PlotTop + PlotHeight / 2 - 1, PlotTop + PlotHeight / 2 + 1, Qt::red));
    QVERIFY(columnHas(image, PlotLeft + PlotWidth / 2, PlotTop + PlotHeight / 2 - 1, PlotTop + PlotHeight / 2 + 1,
                      Qt::red));
}

// The first two rows exceed the page and the other two the limit of 100 grid lines. Each row
// changes one thing, and the values it does not touch keep their defaults, such as 4 and 3 grid
// lines.
void tst_XPGDataViews::oversizedTrendBoundedWithAWarning_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<Attributes>("changes");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("xGrid");
    QTest::addColumn<int>("yGrid");

    // The left edge is 0, so the right edge at the int limit makes a width of 2147483647 without
    // overflow.
    QTest::addRow("ObjectX2 at the int limit")
        << std::numeric_limits<int>::max() << 200 << Attributes()
        << "Views: object Trend1 (index 1) is 2147483647 x 200 pixels, larger than its page; drawn 800 x 200"
        << QSize(800, 200) << 4 << 3;
    QTest::addRow("a million pixels high")
        << 300 << 1000000 << Attributes()
        << "Views: object Trend1 (index 1) is 300 x 1000000 pixels, larger than its page; drawn 300 x 600"
        << QSize(300, 600) << 4 << 3;
    QTest::addRow("a million vertical grid lines")
        << 300 << 200 << Attributes { { "XGridNo", "1000000" } }
        << "Views: trend Trend1 has XGridNo 1000000; drawn with 100 grid lines" << QSize(300, 200) << 100 << 3;
    QTest::addRow("int limit of horizontal grid lines")
        << 300 << 200 << Attributes { { "YGridNo", "2147483647" } }
        << "Views: trend Trend1 has YGridNo 2147483647; drawn with 100 grid lines" << QSize(300, 200) << 4 << 100;
}

void tst_XPGDataViews::oversizedTrendBoundedWithAWarning()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(Attributes, changes);
    QFETCH(QString, warning);
    QFETCH(QSize, size);
    QFETCH(int, xGrid);
    QFETCH(int, yGrid);

    ViewPage page;
    const Attributes attributes = withChanges(trendAttributes(), changes);
    // The text holds the size asked for and the size drawn, so the expected message also checks
    // the numbers the user is told.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QCOMPARE(page.parse(objectBase(1, "Trend1", width, height, "<TrendDetails" + attributeText(attributes) + "/>")),
             QString());
    auto* trend = page.object<TrendContainer>(1);
    QVERIFY(trend);
    QCOMPARE(QSize(trend->getWidth(), trend->getHeight()), size);
    QCOMPARE(trend->getXGridLineCount(), xGrid);
    QCOMPARE(trend->getYGridLineCount(), yGrid);

    // Shown in a small window, the plot keeps tiles only for what the window shows.
    TrendTag* pen = addPen(*trend, Qt::red);
    pen->setValue(50);
    const qint64 start = qint64(1700000000) * 1000;
    for (int i = 0; i < 600; ++i)
        trend->sampleAt(start + i * 1000);
    page.harness.grabPage(QSize(300, 200));
    QQuickItem* plot = trend->getContentItem()->findChild<QQuickItem*>(QStringLiteral("pens"));
    QVERIFY(plot);
    // A view 300 pixels wide touches at most 300 / TileWidth whole tiles and one partly visible
    // tile at either end. The bound must also hold for the trend that is 800 wide, so the number
    // of tiles depends on the window and not on the object.
    QVERIFY(plot->property("tileCount").toInt() <= 300 / TrendPlot::TileWidth + 2);
}

// Works on a container without a page. The view is described by its end time alone: live, it
// follows the newest sample; paused, it stays where it is until it is scrolled.
void tst_XPGDataViews::trendControlsScrollThroughKeptSamples()
{
    TrendContainer trend;
    trend.setDisplayRange(600);
    TrendTag* pen = addPen(trend, Qt::red);
    pen->setValue(1);
    const qint64 start = qint64(1700000000) * 1000;
    // Twenty minutes of samples: twice the range is kept.
    for (int i = 0; i <= 1300; ++i)
        trend.sampleAt(start + i * 1000);
    const qint64 newest = start + 1300 * 1000;
    QVERIFY(pen->sampleAt(0).x() >= double(newest - 1200 * 1000));
    QVERIFY(trend.isLive());
    QCOMPARE(trend.getViewEndTime(), newest);

    // Created after the samples above, so the count at the end covers the changes from pause()
    // onwards.
    QSignalSpy moved(&trend, &TrendContainer::viewChanged);
    trend.pause();
    // The sample is still recorded while the view is paused, and goLive() later jumps to it.
    // Pausing holds the view, not the logging.
    trend.sampleAt(newest + 1000);
    QCOMPARE(trend.getViewEndTime(), newest);
    trend.scrollBack();
    // One step is half the range, 300 of 600 seconds, so consecutive views overlap by half.
    QCOMPARE(trend.getViewEndTime(), newest - 300 * 1000);
    trend.scrollBack();
    // Not back beyond the view that starts at the oldest sample kept.
    trend.scrollBack();
    QCOMPARE(trend.getViewEndTime(), qint64(pen->sampleAt(0).x()) + 600 * 1000);
    trend.scrollForward();
    // One step forward from the oldest view does not reach the newest sample, so the trend is not
    // live again. goLive() gets there at once, whatever the distance.
    QVERIFY(!trend.isLive());
    trend.goLive();
    QVERIFY(trend.isLive());
    QCOMPARE(trend.getViewEndTime(), newest + 1000);
    QCOMPARE(moved.count(), 6);
}

void tst_XPGDataViews::trendSamplesWhenLoggingStarts()
{
    TrendContainer trend;
    trend.setDisplayRange(600);
    TrendTag* pen = addPen(trend, Qt::red);
    pen->setValue(7);
    // The period is a minute so that no timer can add a sample while the test runs. Any sample
    // counted must come from the start itself.
    trend.setSamplePeriod(60000);
    QSignalSpy redraws(&trend, &TrendContainer::samplesChanged);
    trend.setStartLogging(true);
    // The first sample is taken at once, not a period later.
    QCOMPARE(pen->sampleCount(), 1);
    QCOMPARE(pen->sampleAt(0).y(), 7.0);
    QCOMPARE(redraws.count(), 1);
    // Starting again while running takes no extra sample.
    trend.setStartLogging(true);
    QCOMPARE(pen->sampleCount(), 1);
}

// Columns are written as describeColumns() returns them: name, position, width. Without date, time
// or statistics the tags start at position 0, otherwise at 1, behind the date-time or label
// column. Widths are whole pixels, so a row may sum to a little less than the table: 200 + 3 * 133
// = 599 of 600.
void tst_XPGDataViews::datalogColumns_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<Attributes>("changes");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<int>("dateTimeWidth");
    QTest::addColumn<QString>("format");

    const QStringList three { "a", "b", "c" };
    // A cell is 600 / 6 = 100 pixels. Date and time together take two cells, 200, and the three
    // tags share the 400 that remain, 133 each.
    QTest::addRow("date and time share the first column's width")
        << three << Attributes() << 600 << "datetime:0:200 a:1:133 b:2:133 c:3:133" << 200 << "yy/MM/dd hh:mm:ss";
    // One cell of 500 / 5 = 100 holds the time, and 400 / 3 = 133 is left for each tag. The format
    // begins with a space because its date part is empty.
    QTest::addRow("time only becomes the date-time column")
        << three << Attributes { { "DspOption", "2" }, { "XCellNo", "5" } } << 500
        << "datetime:0:100 a:1:133 b:2:133 c:3:133" << 100 << " hh:mm:ss";
    // Option 8 asks for a minimum, and its label needs somewhere to stand. The first 100 pixels
    // are kept for it although no date-time column is listed, which is why the date-time width is
    // 100 as well.
    QTest::addRow("a statistic keeps the first column as label column")
        << three << Attributes { { "DspOption", "8" }, { "XCellNo", "4" } } << 400 << "a:1:100 b:2:100 c:3:100" << 100
        << "";
    // Without a label column its 100 pixels go to the tags: 400 / 3 = 133.
    QTest::addRow("no date, time or statistic spreads the first column")
        << three << Attributes { { "DspOption", "0" }, { "XCellNo", "4" } } << 400 << "a:0:133 b:1:133 c:2:133" << 0
        << "";
    // The sizes are fractions of the table's width, measured from its left side. The first column
    // ends at 0.2 * 500 = 100, "a" runs to 0.5 * 500 = 250 and so is 150 wide, and "b" takes the
    // 250 up to the right edge.
    QTest::addRow("user widths are cumulative right edges")
        << QStringList { "a", "b" }
        << Attributes { { "DspOption", "16" }, { "XCellNo", "3" }, { "ColumnType", "1" }, { "ColumnSize0", "0.2" },
                        { "ColumnSize1", "0.5" } }
        << 500 << "a:1:150 b:2:250" << 100 << "";
    // Two cells leave one for the tags, which takes the whole 200. The tags without a cell of
    // their own repeat that width, so the columns add up to 600 in a table 200 wide.
    // tableWiderThanItsObjectScrollsSideways uses the same settings.
    QTest::addRow("more tags than cells take the last width")
        << three << Attributes { { "DspOption", "0" }, { "XCellNo", "2" } } << 200 << "a:0:200 b:1:200 c:2:200" << 0
        << "";
    // Three cells are the fewest in which date and time merge into one column.
    QTest::addRow("date and time merge at exactly three columns")
        << QStringList { "a" } << Attributes { { "XCellNo", "3" } } << 600 << "datetime:0:600 a:1:600" << 600
        << "yy/MM/dd hh:mm:ss";
    // With no cells there is nothing to divide the width by, so a fixed width is used and the
    // table's 600 pixels play no part.
    QTest::addRow("no cells: every column 100 wide")
        << QStringList { "a" } << Attributes { { "XCellNo", "0" } } << 600 << "datetime:0:100 a:1:100" << 100
        << "yy/MM/dd hh:mm:ss";
}

void tst_XPGDataViews::datalogColumns()
{
    QFETCH(QStringList, tags);
    QFETCH(Attributes, changes);
    QFETCH(int, width);
    QFETCH(QString, columns);
    QFETCH(int, dateTimeWidth);
    QFETCH(QString, format);

    const Attributes attributes = withChanges(datalogAttributes(), changes);
    ViewPage page(tags);
    QCOMPARE(page.parse(objectBase(1, "Log", width, 200, "<DatalogDetails" + attributeText(attributes) + "/>")),
             QString());
    auto* table = page.object<DataLoggerTable>(1);
    QVERIFY(table);
    QCOMPARE(describeColumns(*table), columns);
    QCOMPARE(table->getDateTimeColumnWidth(), dateTimeWidth);
    QCOMPARE(table->getDateTimeFormat(), format);
    QCOMPARE(table->getDataLoggerModel(), page.model);
    QCOMPARE(table->getTagnames(), tags);
    // The display name comes from the list handed to the parser. Looking at the last column checks
    // that names and tags stay paired along the whole list.
    QCOMPARE(table->getDataLoggerColumns().constLast()->getDisplayName(), tags.constLast().toUpper());
}

// The format type is 0 for the tag's own format, 1 for a number of decimals and 2 for scientific
// notation. With type 0 the decimals have no effect: the first row has 4 of them and still shows
// one.
void tst_XPGDataViews::datalogValueFormat_data()
{
    QTest::addColumn<int>("valueType");
    QTest::addColumn<int>("formatType");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("shown");

    // The model formats its tags with one decimal.
    QTest::addRow("0: each tag's own format") << 0 << 0 << 4 << "12.3";
    QTest::addRow("1: no decimals") << 1 << 1 << 0 << "12";
    QTest::addRow("3: two decimals") << 3 << 1 << 2 << "12.35";
    QTest::addRow("6: scientific") << 6 << 2 << 0 << "1e+01";
    QTest::addRow("7: nothing set") << 7 << 0 << 0 << "12.3";
}

void tst_XPGDataViews::datalogValueFormat()
{
    QFETCH(int, valueType);
    QFETCH(int, formatType);
    QFETCH(int, decimals);
    QFETCH(QString, shown);

    Attributes attributes = datalogAttributes();
    attributes.insert(QStringLiteral("ValueType"), QString::number(valueType));
    // Without date and time a row consists of the tag's cell alone, so the whole row can be
    // compared with the one text expected.
    attributes.insert(QStringLiteral("DspOption"), QStringLiteral("0"));
    ViewPage page({ "a" });
    QCOMPARE(page.parse(objectBase(1, "Log", 200, 200, "<DatalogDetails" + attributeText(attributes) + "/>")),
             QString());
    auto* table = page.object<DataLoggerTable>(1);
    QVERIFY(table);
    QCOMPARE(table->getValueDisplayFormatType(), formatType);
    QCOMPARE(table->getDecimalPoints(), decimals);
    // Setting a value does not make a row; sample() writes the current values as one, and the
    // table's model has it right away.
    page.model->setTagValue(QStringLiteral("a"), 12.345);
    page.model->sample();
    QCOMPARE(table->getRowModel()->cellsAt(0), QStringList { shown });
}

// The index can miss in two ways: outside the lists, or inside them with a name that no registered
// model has. Both end in the same warning and an empty table, not in a failed page.
void tst_XPGDataViews::datalogWithoutModel_data()
{
    QTest::addColumn<QString>("modelIndex");
    QTest::addColumn<bool>("registered");
    QTest::addRow("index beyond the lists") << "3" << true;
    QTest::addRow("negative index") << "-1" << true;
    QTest::addRow("name the manager does not know") << "0" << false;
}

void tst_XPGDataViews::datalogWithoutModel()
{
    QFETCH(QString, modelIndex);
    QFETCH(bool, registered);

    Attributes attributes = datalogAttributes();
    attributes.insert(QStringLiteral("LogModelIdx"), modelIndex);
    ViewPage page;
    // The constructor has already registered the model as "log", so changing the name in the list
    // before the parse leaves the two disagreeing.
    if (!registered)
        page.harness.modelNames.replace(0, QStringLiteral("gone"));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Views: data-log table Log shows data logger model "
                                                                 "%1, which does not exist; the table stays empty")
                                                      .arg(modelIndex)));
    QCOMPARE(page.parse(objectBase(1, "Log", 600, 200, "<DatalogDetails" + attributeText(attributes) + "/>")),
             QString());
    auto* table = page.object<DataLoggerTable>(1);
    QVERIFY(table);
    QCOMPARE(table->getDataLoggerModel(), nullptr);
    QCOMPARE(table->getRowModel()->rowCount(), 0);
}

// ShowOccur sets the warning filter, ShowRelease the clear filter and ShowActive the active
// filter, which pushes the others aside. ShowAck counts only together with ShowOccur: both give
// "0101", ShowAck alone "0000".
void tst_XPGDataViews::alarmFilters_data()
{
    QTest::addColumn<Attributes>("changes");
    QTest::addColumn<QString>("filters"); // active, warning, clear, acked as 0 and 1

    QTest::addRow("none") << Attributes() << "0000";
    QTest::addRow("active wins over the others")
        << Attributes { { "ShowActive", "true" }, { "ShowOccur", "true" }, { "ShowAck", "true" } } << "1000";
    QTest::addRow("occur with ack") << Attributes { { "ShowOccur", "true" }, { "ShowAck", "true" } } << "0101";
    QTest::addRow("release only") << Attributes { { "ShowRelease", "true" } } << "0010";
    QTest::addRow("ack alone has no effect") << Attributes { { "ShowAck", "true" } } << "0000";
    QTest::addRow("flags need exactly true") << Attributes { { "ShowActive", "True" }, { "ShowOccur", "TRUE" } }
                                             << "0000";
}

void tst_XPGDataViews::alarmFilters()
{
    QFETCH(Attributes, changes);
    QFETCH(QString, filters);

    const Attributes attributes = withChanges(alarmAttributes(), changes);
    AlarmFixture alarms;
    ViewPage page;
    // Must come before the parse, since the summary is connected to the manager and its group
    // while the page is read. The fixture is declared ahead of the page and so outlives the
    // summary.
    page.harness.parser->setAlarmManager(alarms.manager);
    QCOMPARE(page.parse(objectBase(1, "Alarms", 400, 200, alarmDetails(attributes, alarmColumn("Device", 0)))),
             QString());
    auto* summary = page.object<AlarmSummary>(1);
    QVERIFY(summary);
    const QString actual = QStringLiteral("%1%2%3%4")
                               .arg(int(summary->getInitActiveFilter()))
                               .arg(int(summary->getInitWarningFilter()))
                               .arg(int(summary->getInitClearFilter()))
                               .arg(int(summary->getInitAckedFilter()));
    QCOMPARE(actual, filters);
    QVERIFY(alarms.manager.isConnected(*summary));
    QCOMPARE(summary->getAlarmSummaryGroup(), alarms.group);
}

void tst_XPGDataViews::alarmColumns()
{
    // The columns are listed out of order on purpose, with index 2 first, and mixed with ones to
    // be dropped. The disabled element has none of the other attributes, which shows that they are
    // not asked for when AlarmItemEnable is 0.
    const QString columns = alarmColumn("Alarm Status", 2)
        + "<Alarm AlarmItemEnable=\"0\"/>"
        + "<Alarm AlarmItemEnable=\"1\" AlarmItemName=\"Pressure\" ItemWidth=\"12\" ColumnType=\"tag3\" "
          "ColumnIndex=\"0\" TagIndex=\"3\" ValuePoint=\"6\"/>"
        + alarmColumn("Bogus", 3) + alarmColumn("alarm time", 4)
        + "<Alarm AlarmItemEnable=\"1\" AlarmItemName=\"Value\" ItemWidth=\"5\" ColumnType=\"Value\" "
          "ColumnIndex=\"1\" TagIndex=\"0\" ValuePoint=\"-2\"/>"
        + alarmColumn("Clear Time", 5, " ValuePointExtra=\"x\"")
        + "<Alarm AlarmItemEnable=\"1\" AlarmItemName=\"Wide\" ItemWidth=\"2147483647\" ColumnType=\"Device\" "
          "ColumnIndex=\"6\" TagIndex=\"0\" ValuePoint=\"0\"/>";
    AlarmFixture alarms;
    ViewPage page;
    page.harness.parser->setAlarmManager(alarms.manager);
    QCOMPARE(page.parse(objectBase(1, "Alarms", 400, 200, alarmDetails(alarmAttributes(), columns))), QString());
    auto* summary = page.object<AlarmSummary>(1);
    QVERIFY(summary);

    // Unknown kinds (and names in another letter case) are left out; the rest by column index.
    const QList<AlarmColumn*> made = summary->getAlarmColumns();
    QStringList described;
    for (const AlarmColumn* column : made) {
        described << QStringLiteral("%1:%2:%3:%4:%5")
                         .arg(column->getTitle())
                         .arg(int(column->getColumnType()))
                         .arg(column->getColumnIndex())
                         .arg(column->getWidth())
                         .arg(column->getValuePoint());
    }
    // A width in tens of pixels is clamped to the int range, never wrapped.
    QCOMPARE(described, QStringList({ "Pressure:3:0:120:-1", "Value:25:1:50:-1", "Alarm Status:27:2:100:1",
                                      "Clear Time:29:5:100:1",
                                      QStringLiteral("Wide:%1:6:2147483647:0").arg(int(AlarmColumn::Device)) }));
    // Compares the exact class: an ordinary column must not be made as one of the derived kinds,
    // while the status column has to be an AlarmStatusColumn because it carries the two texts.
    QCOMPARE(made.at(0)->metaObject(), &AlarmColumn::staticMetaObject);
    auto* status = qobject_cast<AlarmStatusColumn*>(made.at(2));
    QVERIFY(status);
    // The attributes give no descriptions here, so these are the built-in defaults.
    // alarmTextsAndColours covers the texts taken from the file.
    QCOMPARE(status->getWarningDescription(), QStringLiteral("Warning"));
    QCOMPARE(status->getClearDescription(), QStringLiteral("Clear"));
    // The summary took the columns over.
    QCOMPARE(made.at(0)->parent(), summary);
}

void tst_XPGDataViews::alarmTextsAndColours()
{
    Attributes attributes = alarmAttributes();
    // UseOutlines is "False" with a capital letter, which does not equal "false" and therefore
    // leaves the frame visible. ActClearNewEvent has the exact spelling and does switch its
    // feature off.
    attributes.insert({ { "WarningDescription", "Alarm!" }, { "ClearDescription", "Gone" }, { "UseOutlines", "False" },
                        { "ActClearNewEvent", "false" }, { "ShowTool", "true" }, { "InitGroup", "0" } });
    AlarmFixture alarms;
    ViewPage page;
    page.harness.parser->setAlarmManager(alarms.manager);
    QCOMPARE(page.parse(objectBase(1, "Alarms", 400, 200, alarmDetails(attributes, alarmColumn("Alarm Status", 0)))),
             QString());
    auto* summary = page.object<AlarmSummary>(1);
    QVERIFY(summary);
    auto* status = qobject_cast<AlarmStatusColumn*>(summary->getAlarmColumns().value(0));
    QVERIFY(status);
    QCOMPARE(status->getWarningDescription(), QStringLiteral("Alarm!"));
    QCOMPARE(status->getClearDescription(), QStringLiteral("Gone"));
    // "not false": anything but exactly false is true.
    QVERIFY(summary->getFrameVisible());
    QVERIFY(!summary->getCreateNewClearRows());
    QVERIFY(summary->getShowTools());
    QVERIFY(summary->getShowHeader());
    const QHash<int, AlarmSummary::LevelColors> colours = summary->getAlarmLevelColors();
    QCOMPARE(colours.size(), 8);
    QCOMPARE(colours.value(3).occurs, QColor("#ff0003"));
    QCOMPARE(colours.value(3).release, QColor("#0000f3"));
    QCOMPARE(colours.value(3).acknowledgment, QColor("#003000"));
    // The alarm summary never takes a font colour from the file.
    QCOMPARE(summary->getFontColor(), QColor(Qt::black));
}

void tst_XPGDataViews::alarmUnknownGroup()
{
    Attributes attributes = alarmAttributes();
    attributes.insert(QStringLiteral("InitGroup"), QStringLiteral("4"));
    AlarmFixture alarms;
    ViewPage page;
    page.harness.parser->setAlarmManager(alarms.manager);
    QTest::ignoreMessage(QtWarningMsg, "Views: alarm summary Alarms shows alarm group 4, which does not exist; the "
                                       "summary stays empty");
    QCOMPARE(page.parse(objectBase(1, "Alarms", 400, 200, alarmDetails(attributes, alarmColumn("Device", 0)))),
             QString());
    auto* summary = page.object<AlarmSummary>(1);
    QVERIFY(summary);
    QCOMPARE(summary->getAlarmSummaryGroup(), nullptr);
    // The alarm is real and reaches group 0. The summary asked for group 4 and must not pick up
    // rows from a group it was not given.
    alarms.handlers.at(0)->updateValue(20);
    QCOMPARE(summary->getRowModel()->rowCount(), 0);
}

// The expected message names the page, the element and the attribute. The second row has four
// cells and so needs three right edges, ColumnSize0 to ColumnSize2; the last column needs none
// because it ends at the table's edge.
void tst_XPGDataViews::missingAttribute_data()
{
    QTest::addColumn<QString>("objects");
    QTest::addColumn<QString>("message");

    Attributes trend = trendAttributes();
    trend.remove(QStringLiteral("ShowXAxisLabels"));
    QTest::addRow("trend without ShowXAxisLabels") << objectBase(1, "T", 100, 100, "<TrendDetails" + attributeText(trend) + "/>")
                                                   << "Views:TrendDetails:ShowXAxisLabels is NULL";
    Attributes datalog = datalogAttributes();
    datalog.insert({ { "ColumnType", "1" }, { "XCellNo", "4" }, { "ColumnSize0", "0.2" }, { "ColumnSize1", "0.4" } });
    QTest::addRow("user widths without ColumnSize2")
        << objectBase(1, "L", 100, 100, "<DatalogDetails" + attributeText(datalog) + "/>")
        << "Views:DatalogDetails:ColumnSize2 is NULL";
    QTest::addRow("enabled alarm column without TagIndex")
        << objectBase(1, "A", 100, 100,
                      alarmDetails(alarmAttributes(), "<Alarm AlarmItemEnable=\"1\" AlarmItemName=\"x\" ItemWidth=\"1\" "
                                                      "ColumnType=\"Device\" ColumnIndex=\"0\" ValuePoint=\"0\"/>"))
        << "Views:Alarm:TagIndex is NULL";
    // The column made before the failing one goes with the page (leak detection shows it).
    QTest::addRow("alarm column failing after a column made")
        << objectBase(1, "A", 100, 100,
                      alarmDetails(alarmAttributes(), alarmColumn("Alarm Description", 0)
                                       + "<Alarm AlarmItemEnable=\"1\" AlarmItemName=\"x\" ItemWidth=\"1\" "
                                         "ColumnType=\"Device\" ColumnIndex=\"1\" ValuePoint=\"0\"/>"))
        << "Views:Alarm:TagIndex is NULL";
}

void tst_XPGDataViews::missingAttribute()
{
    QFETCH(QString, objects);
    QFETCH(QString, message);

    // Set for the length of this parse and put back afterwards, because the application object is
    // shared by all the tests.
    QCoreApplication::instance()->setProperty("skip-validation", true);
    ViewPage page;
    AlarmFixture alarms;
    page.harness.parser->setAlarmManager(alarms.manager);
    QCOMPARE(page.parse(objects), message);
    QCoreApplication::instance()->setProperty("skip-validation", false);
}

void tst_XPGDataViews::summaryFollowsAlarms()
{
    AlarmFixture alarms;
    AlarmSummary summary;
    configureSummary(summary, alarms.manager);
    // Watches alarm 0 alone. Acknowledging alarm 1 further down therefore does not count, and the
    // single signal expected belongs to "ack0".
    QSignalSpy scripts(alarms.handlers.at(0), &AlarmEventHandler::runCmd);
    const AlarmSummaryModel* model = summary.getRowModel();

    alarms.handlers.at(0)->updateValue(20);
    alarms.handlers.at(1)->updateValue(30);
    QCOMPARE(describeRows(summary), QStringLiteral("Alarm 1/Warning, Alarm 0/Warning"));
    QCOMPARE(model->textColorAt(0), QColor("#ff8000"));
    QCOMPARE(model->textColorAt(1), QColor("#ff0000"));

    // Clearing completes the alarm's row in place.
    alarms.handlers.at(0)->updateValue(5);
    QCOMPARE(describeRows(summary), QStringLiteral("Alarm 1/Warning, Alarm 0/Clear"));
    QCOMPARE(model->textColorAt(1), QColor("#0000ff"));

    // The argument is a position in the summary, newest first: row 0 is alarm 1. The group numbers
    // its rows from the oldest, so the same event is at position 1 there.
    QVERIFY(summary.acknowledgeRow(0));
    QCOMPARE(model->stateAt(0), int(AlarmSummaryModel::Acknowledged));
    QCOMPARE(model->textColorAt(0), QColor("#00ff80"));
    QVERIFY(alarms.group->getRows().at(1).isAcknowledged());

    // The acknowledge reaches the alarm, which asks for its acknowledge script.
    QVERIFY(summary.acknowledgeRow(1));
    QCOMPARE(scripts.count(), 1);
    QCOMPARE(scripts.constFirst().constFirst().toString(), QStringLiteral("ack0"));
    // There are two rows, so position 2 does not exist; the call returns false and changes
    // nothing.
    QVERIFY(!summary.acknowledgeRow(2));
}

// Rows are expected newest first. The active filter keeps both alarms that have not cleared,
// whether acknowledged or not, while the warning filter also drops the acknowledged one. When
// clearings have rows of their own, the first raise of alarm 0 shows as a fourth row, but not
// under the active filter, since that alarm has cleared since.
void tst_XPGDataViews::summaryFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("newClearRows");
    QTest::addColumn<QString>("rows");

    // Alarm 0 raised and cleared, alarm 1 raised and acknowledged, alarm 0 raised again.
    QTest::addRow("all") << "" << false << "Alarm 0/Warning, Alarm 1/Warning, Alarm 0/Clear";
    QTest::addRow("active") << "active" << false << "Alarm 0/Warning, Alarm 1/Warning";
    QTest::addRow("warning") << "warning" << false << "Alarm 0/Warning";
    QTest::addRow("acked") << "acked" << false << "Alarm 1/Warning";
    QTest::addRow("clear") << "clear" << false << "Alarm 0/Clear";
    QTest::addRow("clearings as rows of their own")
        << "" << true << "Alarm 0/Warning, Alarm 1/Warning, Alarm 0/Clear, Alarm 0/Warning";
    QTest::addRow("active, clearings of their own") << "active" << true << "Alarm 0/Warning, Alarm 1/Warning";
}

void tst_XPGDataViews::summaryFilters()
{
    QFETCH(QString, filter);
    QFETCH(bool, newClearRows);
    QFETCH(QString, rows);

    AlarmFixture alarms;
    AlarmSummary summary;
    configureSummary(summary, alarms.manager);
    summary.setCreateNewClearRows(newClearRows);
    // At most one filter is on per row, and an empty name leaves all four off. They are set before
    // the first event, so the rows below are filtered as they arrive.
    summary.setInitActiveFilter(filter == QLatin1String("active"));
    summary.setInitWarningFilter(filter == QLatin1String("warning"));
    summary.setInitAckedFilter(filter == QLatin1String("acked"));
    summary.setInitClearFilter(filter == QLatin1String("clear"));

    alarms.handlers.at(0)->updateValue(20);
    QTest::qWait(2); // events apart in time, so that they sort as they happened
    alarms.handlers.at(0)->updateValue(0);
    QTest::qWait(2);
    alarms.handlers.at(1)->updateValue(20);
    // This is the group's own numbering, from the oldest: row 0 is the first raise of alarm 0,
    // completed by its clearing, and row 1 is alarm 1.
    alarms.group->acknowledgeRow(1);
    QTest::qWait(2);
    alarms.handlers.at(0)->updateValue(20);
    QCOMPARE(describeRows(summary), rows);

    // Built again from the group, the rows are the same as followed live.
    const QString live = describeRows(summary);
    // rebuild() reads all rows again from the group. Comparing it with the list built event by
    // event catches a live update that forgets a filter or a position.
    summary.getRowModel()->rebuild();
    QCOMPARE(describeRows(summary), live);
}

void tst_XPGDataViews::summaryKeepsTheSavedRowLimit_data()
{
    QTest::addColumn<bool>("newClearRows");
    QTest::addRow("clearings complete their rows") << false;
    QTest::addRow("clearings as rows of their own") << true;
}

// A long run of events keeps only the newest rows the group saves, in the group and in the
// summary following it, and "acknowledge all" acknowledges every one of them.
void tst_XPGDataViews::summaryKeepsTheSavedRowLimit()
{
    QFETCH(bool, newClearRows);
    constexpr int Limit = AlarmSummaryGroup::MaximumSavedRows;
    constexpr int Extra = 250;
    AlarmFixture alarms;
    AlarmSummary summary;
    configureSummary(summary, alarms.manager);
    summary.setCreateNewClearRows(newClearRows);
    QSignalSpy scripts(alarms.handlers.at(1), &AlarmEventHandler::runCmd);

    const QDateTime start = QDateTime::currentDateTime().addSecs(-3 * Limit);
    // Builds the data a handler would send with its signals. Calling the group's slots with it
    // gives every event its own second without waiting.
    const auto event = [&start](int handler, int second) {
        return QVariantMap { { "handlerIndex", handler }, { "description", QStringLiteral("Alarm %1").arg(handler) },
                             { "level", handler }, { "time", start.addSecs(second) } };
    };
    // Alarm 1 raised first and never cleared, then alarm 0 raised and cleared again and again,
    // and raised once more at the end.
    alarms.group->createAlarmSetRow(event(1, 0));
    // Together with the first and the last raise this makes 1 + (Limit + Extra - 1) + 1 = Limit +
    // Extra + 1 rows in the group, since a clearing completes its raise instead of adding a row
    // there.
    for (int i = 1; i < Limit + Extra; ++i) {
        alarms.group->createAlarmSetRow(event(0, 2 * i));
        alarms.group->createAlarmClearedRow(event(0, 2 * i + 1));
    }
    alarms.group->createAlarmSetRow(event(0, 2 * (Limit + Extra)));

    QCOMPARE(alarms.group->rowCount(), Limit);
    // Row numbers go on counting when old rows are dropped. Of the rows 0 to Limit + 250 the
    // newest Limit remain, so the first is 251 and row 250 can no longer be found.
    QCOMPARE(alarms.group->firstRow(), qint64(Extra + 1));
    // Alarm 1 was never cleared, but its row was the oldest and has been dropped. The one active
    // row is the last raise of alarm 0.
    QCOMPARE(alarms.group->activeAlarmCount(), 1);
    const AlarmSummaryGroup::Row* newest = alarms.group->row(Limit + Extra);
    QVERIFY(newest && newest->isActive());
    QVERIFY(!alarms.group->row(Extra));

    const AlarmSummaryModel* model = summary.getRowModel();
    // All the rows kept except the newest have been cleared. When clearings have rows of their
    // own, they add Limit - 1 to the Limit raises, which makes 2 * Limit - 1.
    QCOMPARE(model->rowCount(), newClearRows ? 2 * Limit - 1 : Limit);
    QCOMPARE(model->groupRowAt(0), qint64(Limit + Extra));
    QCOMPARE(model->cellsAt(0), QStringList({ "Alarm 0", "Warning" }));
    const QString live = describeRows(summary);
    summary.getRowModel()->rebuild();
    QCOMPARE(describeRows(summary), live);

    // Alarm 1's row went with the oldest: its clearing is a row of its own.
    alarms.group->createAlarmClearedRow(event(1, 2 * (Limit + Extra) + 1));
    // The extra row pushes out the oldest one, so the number of rows stays at the limit.
    QCOMPARE(alarms.group->rowCount(), Limit);
    QCOMPARE(model->cellsAt(0), QStringList({ "Alarm 1", "Clear" }));

    QVERIFY(summary.acknowledgeAll());
    const QList<AlarmSummaryGroup::Row> rows = alarms.group->getRows();
    QVERIFY(std::all_of(rows.cbegin(), rows.cend(), [](const AlarmSummaryGroup::Row& row) {
        return row.isAcknowledged();
    }));
    // The oldest raise shows as raised and acknowledged, or as cleared when clearings complete rows.
    QCOMPARE(model->stateAt(model->rowCount() - 1),
             int(newClearRows ? AlarmSummaryModel::Acknowledged : AlarmSummaryModel::Released));
    // Row 0 is now the clearing of alarm 1, which leaves the last raise of alarm 0, still active,
    // at position 1.
    QCOMPARE(model->stateAt(1), int(AlarmSummaryModel::Acknowledged));
    const QString acknowledged = describeRows(summary);
    summary.getRowModel()->rebuild();
    QCOMPARE(describeRows(summary), acknowledged);
}

// Nobody is logged in at first, which does not reach level 2. Both ways of acknowledging then
// return false, give a warning and leave the row untouched. A user of level 3 is enough, so a
// higher level than required passes too.
void tst_XPGDataViews::summaryAcknowledgeBehindLevel()
{
    AlarmFixture alarms;
    SecurityManager security;
    security.registerUser(new SecurityUser(QStringLiteral("op"), QStringLiteral("pw"), 3));
    AlarmSummary summary;
    summary.setName(QStringLiteral("alarms"));
    configureSummary(summary, alarms.manager);
    summary.setSecurityManager(&security);
    summary.setSecurityLevel(2);
    alarms.handlers.at(0)->updateValue(20);

    // One announcement covers one message, so it is repeated before the second refused call.
    QTest::ignoreMessage(QtWarningMsg, "Alarm summary alarms: acknowledging needs security level 2");
    QVERIFY(!summary.acknowledgeRow(0));
    QTest::ignoreMessage(QtWarningMsg, "Alarm summary alarms: acknowledging needs security level 2");
    QVERIFY(!summary.acknowledgeAll());
    QVERIFY(!alarms.group->getRows().at(0).isAcknowledged());

    QVERIFY(security.login(QStringLiteral("op"), QStringLiteral("pw")));
    QVERIFY(summary.acknowledgeRow(0));
    QVERIFY(alarms.group->getRows().at(0).isAcknowledged());
}

void tst_XPGDataViews::summaryRowTouchAcknowledges()
{
    AlarmFixture alarms;
    ViewPage page;
    page.harness.parser->setAlarmManager(alarms.manager);
    QCOMPARE(page.parse(objectBase(1, "Alarms", 400, 200,
                                   alarmDetails(withChanges(alarmAttributes(), { { "ShowTool", "true" } }),
                                                alarmColumn("Alarm Description", 0)))),
             QString());
    auto* summary = page.object<AlarmSummary>(1);
    QVERIFY(summary);
    alarms.handlers.at(0)->updateValue(20);
    alarms.handlers.at(1)->updateValue(20);
    QSignalSpy scripts(alarms.handlers.at(0), &AlarmEventHandler::runCmd);

    // Real mouse events need a window that is shown, so the page's root item is moved into one. It
    // is taken out again at the end, because the window is declared after the page and is
    // destroyed before it.
    QQuickWindow window;
    window.resize(800, 600);
    page.harness.root->setParentItem(window.contentItem());
    page.harness.page()->setVisible(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QQuickItem* item = summary->getContentItem();
    QVERIFY(item);
    auto* list = item->findChild<QQuickItem*>(QStringLiteral("rows"));
    QVERIFY(list);
    // The view creates its rows in the event loop, so the test waits for both before it works out
    // where to click.
    QTRY_COMPARE(list->property("count").toInt(), 2);
    // The second row from the top is the older alarm, alarm 0.
    QQuickItem* header = item->findChild<QQuickItem*>(QStringLiteral("header"));
    QVERIFY(header && header->height() > 0);
    const qreal rowHeight = item->property("rowHeight").toReal();
    // One and a half row heights below the top of the list is the middle of the second row. Taking
    // the height from the item keeps the test valid when the row height changes.
    const QPointF second = list->mapToScene(QPointF(20, rowHeight * 1.5));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, second.toPoint());
    QTRY_VERIFY(alarms.group->getRows().at(0).isAcknowledged());
    QVERIFY(!alarms.group->getRows().at(1).isAcknowledged());
    QCOMPARE(scripts.count(), 1);
    QCOMPARE(scripts.constFirst().constFirst().toString(), QStringLiteral("ack0"));

    // The tools: the active filter, then acknowledge all.
    QQuickItem* activeTool = findItem(item, QStringLiteral("tool1"));
    QQuickItem* ackAllTool = findItem(item, QStringLiteral("tool0"));
    QVERIFY(activeTool && ackAllTool);
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier,
                      activeTool->mapToScene(QPointF(activeTool->width() / 2, activeTool->height() / 2)).toPoint());
    QTRY_VERIFY(summary->getActiveFilter());
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier,
                      ackAllTool->mapToScene(QPointF(ackAllTool->width() / 2, ackAllTool->height() / 2)).toPoint());
    QTRY_VERIFY(alarms.group->getRows().at(1).isAcknowledged());
    page.harness.root->setParentItem(nullptr);
}

void tst_XPGDataViews::tableRowsAndStatistics()
{
    Attributes attributes = datalogAttributes();
    // Date and time, maximum, average and sum.
    attributes.insert({ { "DspOption", QString::number(1 | 2 | 4 | 16 | 32) }, { "XCellNo", "4" },
                        { "DateType", "yyyy" } });
    ViewPage page({ "a", "b" });
    QCOMPARE(page.parse(objectBase(1, "Log", 400, 200, "<DatalogDetails" + attributeText(attributes) + "/>")),
             QString());
    auto* table = page.object<DataLoggerTable>(1);
    QVERIFY(table);
    QCOMPARE(table->getColumnTitles(), QStringList({ "DateTime", "A", "B" }));

    // The largest values come in the middle, so neither the first nor the last sample passes for
    // the maximum. The averages are 7.5 / 3 = 2.5 and 60 / 3 = 20.
    const QList<QPair<double, double>> samples { { 1, 10 }, { 4, 30 }, { 2.5, 20 } };
    for (const auto& sample : samples) {
        page.model->setTagValue(QStringLiteral("a"), sample.first);
        page.model->setTagValue(QStringLiteral("b"), sample.second);
        page.model->sample();
    }
    const QString year = QString::number(QDate::currentDate().year());
    const DataLoggerTableModel* rows = table->getRowModel();
    // The statistics are not rows of this model, so three samples make exactly three rows;
    // getStatisticRows() hands them out separately, with the label in the first cell.
    QCOMPARE(rows->rowCount(), 3);
    // Newest first; the date-time cell in the table's format.
    QCOMPARE(rows->cellsAt(0).mid(1), QStringList({ "2.5", "20.0" }));
    QVERIFY(QRegularExpression(QStringLiteral("^%1 \\d\\d:\\d\\d:\\d\\d$").arg(year))
                .match(rows->cellsAt(0).constFirst())
                .hasMatch());
    QCOMPARE(rows->cellsAt(2).mid(1), QStringList({ "1.0", "10.0" }));
    QCOMPARE(table->getStatisticRows(),
             QVariantList({ QStringList { "Maximum", "4.0", "30.0" }, QStringList { "Average", "2.5", "20.0" },
                            QStringList { "Sum", "7.5", "60.0" } }));
}

void tst_XPGDataViews::tableFollowsDroppedBlocks()
{
    ViewPage page({ "a" });
    Attributes attributes = datalogAttributes();
    attributes.insert(QStringLiteral("DspOption"), QStringLiteral("4"));
    QCOMPARE(page.parse(objectBase(1, "Log", 400, 200, "<DatalogDetails" + attributeText(attributes) + "/>")),
             QString());
    auto* table = page.object<DataLoggerTable>(1);
    QVERIFY(table);
    // Two blocks of two hold at most four rows. The sizes are set before the first sample, so the
    // fifth one forces a whole block out.
    page.model->setBlockCount(2);
    page.model->setBlockSize(2);
    // The spies tell how the model reports changes: one insertion per sample, one removal for the
    // dropped block and no reset, so a view attached to it can keep its place.
    QSignalSpy inserted(table->getRowModel(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(table->getRowModel(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy resets(table->getRowModel(), &QAbstractItemModel::modelReset);
    for (int i = 1; i <= 5; ++i) {
        page.model->setTagValue(QStringLiteral("a"), i);
        page.model->sample();
    }
    // Five samples into two blocks of two: the first block went with the fifth sample.
    QCOMPARE(inserted.count(), 5);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(resets.count(), 0);
    const DataLoggerTableModel* rows = table->getRowModel();
    QCOMPARE(rows->rowCount(), 3);
    QCOMPARE(rows->cellsAt(0).constLast(), QStringLiteral("5.0"));
    QCOMPARE(rows->cellsAt(2).constLast(), QStringLiteral("3.0"));
    QCOMPARE(table->getStatisticRows(), QVariantList({ QStringList { "Maximum", "5.0" } }));
    page.model->clearRows();
    QCOMPARE(rows->rowCount(), 0);
}

// Three 200-wide columns in a 200-wide table: the operator drags the table sideways to reach
// the last one; the columns keep their widths.
void tst_XPGDataViews::tableWiderThanItsObjectScrollsSideways_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<qreal>("columnsWidth");

    Attributes log = datalogAttributes();
    log.insert({ { "DspOption", "0" }, { "XCellNo", "2" } });
    QTest::newRow("data-log table") << objectBase(1, "Log", 200, 200, "<DatalogDetails" + attributeText(log) + "/>")
                                    << 600.0;
    const QString columns = alarmColumn("Alarm Description", 0) + alarmColumn("Device", 1) + alarmColumn("Clear Time", 2);
    // Three alarm columns of ItemWidth 10 are 100 pixels each, hence 300 in a summary 200 wide.
    QTest::newRow("alarm summary") << objectBase(1, "Alarms", 200, 200, alarmDetails(alarmAttributes(), columns))
                                   << 300.0;
}

// Columns wider than their object are reached by dragging sideways; the header goes with them.
void tst_XPGDataViews::tableWiderThanItsObjectScrollsSideways()
{
    QFETCH(QString, object);
    QFETCH(qreal, columnsWidth);
    AlarmFixture alarms;
    ViewPage page({ "a", "b", "c" });
    page.harness.parser->setAlarmManager(alarms.manager);
    QCOMPARE(page.parse(object), QString());
    auto* view = page.object<GUIObject>(1);
    QVERIFY(view);
    // Gives the alarm summary a row. The data-log table is not affected by it.
    alarms.handlers.at(0)->updateValue(20);
    PageWindow shown(page.harness);
    QVERIFY(shown.exposed);
    QQuickWindow& window = shown.window;

    QQuickItem* item = view->getContentItem();
    QVERIFY(item);
    auto* columns = item->findChild<QQuickItem*>(QStringLiteral("columns"));
    auto* header = item->findChild<QQuickItem*>(QStringLiteral("header"));
    QVERIFY(columns && header);
    QCOMPARE(columns->property("contentWidth").toReal(), columnsWidth);
    QCOMPARE(item->width(), 200.0);
    QVERIFY(columns->property("interactive").toBool());
    const qreal headerStart = header->mapToScene(QPointF(0, 0)).x();

    const QPoint start = item->mapToScene(QPointF(180, 100)).toPoint();
    // The press is near the right edge, and the pointer then moves left by 16 pixels ten times,
    // 160 in all. Small steps with a delay let the view recognise a drag, which a single jump
    // might not.
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, start);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(&window, start - QPoint(step * 16, 0), 16);
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, start - QPoint(160, 0), 16);
    // The limit of 50 is well below the 160 dragged, because the view uses up part of the way
    // before it starts to move. The alarm summary can scroll by no more than 300 - 200 = 100.
    QTRY_VERIFY(columns->property("contentX").toReal() > 50);
    QVERIFY(header->mapToScene(QPointF(0, 0)).x() < headerStart - 50);
}

// A time column narrower than date and time together still shows when the alarm came: the
// time of day leads, the date follows.
void tst_XPGDataViews::alarmTimeShowsTheTimeOfDayFirst()
{
    AlarmFixture alarms;
    AlarmSummary summary;
    auto* time = new AlarmColumn(nullptr);
    time->addAlarmColumn(QStringLiteral("Time"), AlarmColumn::AlarmTime, 0, 120, -1);
    QList<AlarmColumn*> columns { time };
    summary.addAlarmColumns(columns);
    summary.setInitialAlarmGroup(0);
    alarms.manager.addAlarmSummary(summary);
    alarms.manager.connectAlarmSummary(summary);

    alarms.handlers.at(0)->updateValue(20);
    // The expected text is made from the time stored in the group's row, not from the current
    // time, so a second passing in between does no harm.
    const QDateTime raised = alarms.group->getRows().at(0).setTime;
    QCOMPARE(summary.getRowModel()->cellsAt(0),
             QStringList{ raised.toString(QStringLiteral("hh:mm:ss yyyy/MM/dd")) });
}

// The main() made here needs the class declaration alone, so the slots defined after it are run
// like the others.
QTEST_MAIN(tst_XPGDataViews)

void tst_XPGDataViews::tableStatisticsFollowDroppedRows_data()
{
    QTest::addColumn<QList<double>>("samples");
    QTest::addColumn<QStringList>("statistics");

    // Two blocks of two rows: of five samples the newest three stay.
    QTest::addRow("maximum and minimum leave with the oldest block")
        << QList<double> { 9, 1, 3, 4, 5 } << QStringList { "5.0", "3.0", "4.0", "12.0" };
    // 0.5, 7 and 2 remain. Their sum is 9.5 and the average 3.17 appears as 3.2.
    QTest::addRow("extremes inside the window stay")
        << QList<double> { 1, 2, 0.5, 7, 2 } << QStringList { "7.0", "0.5", "3.2", "9.5" };
    // 4, -1 and 4 remain. The maximum stays 4 although one sample of that value has left, so a
    // dropped value must not take its equals with it.
    QTest::addRow("equal values, one of them dropped")
        << QList<double> { 4, 4, 4, -1, 4 } << QStringList { "4.0", "-1.0", "2.3", "7.0" };
}

// The statistic rows follow the rows kept as samples come and blocks go, and match the rows
// counted again from scratch.
void tst_XPGDataViews::tableStatisticsFollowDroppedRows()
{
    QFETCH(QList<double>, samples);
    QFETCH(QStringList, statistics);

    ViewPage page({ "a" });
    Attributes attributes = datalogAttributes();
    // All four statistics without date or time. They come in a fixed order, maximum, minimum,
    // average, sum, which is also the order of the texts in the data rows.
    attributes.insert(QStringLiteral("DspOption"), QString::number(4 | 8 | 16 | 32));
    QCOMPARE(page.parse(objectBase(1, "Log", 400, 200, "<DatalogDetails" + attributeText(attributes) + "/>")),
             QString());
    auto* table = page.object<DataLoggerTable>(1);
    QVERIFY(table);
    page.model->setBlockCount(2);
    page.model->setBlockSize(2);
    for (double sample : qAsConst(samples)) {
        page.model->setTagValue(QStringLiteral("a"), sample);
        page.model->sample();
    }
    QCOMPARE(table->getRowModel()->rowCount(), 3);
    const QVariantList expected { QStringList { "Maximum", statistics.at(0) }, QStringList { "Minimum", statistics.at(1) },
                                  QStringList { "Average", statistics.at(2) }, QStringList { "Sum", statistics.at(3) } };
    QCOMPARE(table->getStatisticRows(), expected);
    // reload() counts everything again from the rows kept. The same result as before shows that
    // the running statistics did not drift while rows came and went.
    table->getRowModel()->reload();
    QCOMPARE(table->getStatisticRows(), expected);
}

#include "tst_xpgdataviews.moc"
