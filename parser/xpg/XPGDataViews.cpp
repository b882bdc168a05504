// Data views: the trend graph, the data-log table with its columns and widths, and the alarm
// summary with its columns and level colours.

#include "LegacyXPGParser.h"
#include "ClampedInt.h"
#include "ParserLogging.h"

#include "alarms/AlarmColumn.h"
#include "alarms/AlarmManager.h"
#include "alarms/AlarmStatusColumn.h"
#include "datalogger/DataLoggerManager.h"
#include "datalogger/DataLoggerModel.h"
#include "gui/dataviews/AlarmSummary.h"
#include "gui/dataviews/DataLoggerTable.h"
#include "gui/dataviews/DataLoggerTableColumn.h"
#include "trend/TrendContainer.h"

#include <QVariant>
#include <QVector>

#include <algorithm>

namespace orvan {

namespace {

// Longest time span a trend shows: a month. Beyond it a range is taken as a fault of the file.
constexpr qint64 MaximumDisplayRangeMinutes = 31 * 24 * 60;
// Most grid lines a trend draws each way, each with its axis label; more would be a solid fill.
constexpr int MaximumGridLines = 100;
// The highest interest tag number an interest column can name (the column types above it
// are the other kinds).
constexpr int MaximumInterestTagIndex = AlarmColumn::AlarmTime - AlarmColumn::Interest - 1;

// "variant true": false only for an empty text, "0" or "false" in any letter case.
bool variantTrue(const QString& text)
{
    return QVariant(text).toBool();
}

// Only the exact lower-case word counts, so "True", "1" and an empty text are all false here,
// whereas variantTrue takes the first two as true. Swapping the two helpers changes how existing
// pages look.
bool strictTrue(const QString& text)
{
    return text == QLatin1String("true");
}

// The reverse default of strictTrue: an empty text or any word other than the exact "false" leaves
// the option on.
bool notFalse(const QString& text)
{
    return text != QLatin1String("false");
}

// "DspOption" bits in bit order.
using DataLoggerTableFlagSetter = void (DataLoggerTable::*)(bool);
// The place in the array is the bit number, so entries must not be reordered: bit 0 is the date,
// bit 1 the time, and bits 2 to 5 are maximum, minimum, average and sum.
constexpr DataLoggerTableFlagSetter DisplayOptionSetters[] = {
    &DataLoggerTable::setIsDateSelected,    &DataLoggerTable::setIsTimeSelected,
    &DataLoggerTable::setIsMaximumEnabled,  &DataLoggerTable::setIsMinimumEnabled,
    &DataLoggerTable::setIsAverageEnabled,  &DataLoggerTable::setIsSumEnabled,
};

// Reads the flags back from the table, so it gives the right answer only after the "DspOption"
// bits have been applied.
bool hasStatistics(const DataLoggerTable& table)
{
    return table.getIsMaximumEnabled() || table.getIsMinimumEnabled() || table.getIsAverageEnabled()
        || table.getIsSumEnabled();
}

// Adds share to each of widths[first] to widths[last].
void spreadWidth(QList<double>& widths, int first, int last, double share)
{
    // The second condition cuts a range that runs past the list, and a first above last adds
    // nothing. The share is not recalculated for positions that were cut off.
    for (int i = first; i <= last && i < widths.size(); ++i)
        widths[i] += share;
}

// The column is made without a parent and reaches the table through addDataLoggerColumns. Widths
// are kept as double until here, where the fraction is dropped: 133.33 becomes 133.
DataLoggerTableColumn* makeTableColumn(const QString& name, const QString& displayName, int columnIndex,
                                       double width)
{
    auto* column = new DataLoggerTableColumn(nullptr);
    column->addDataLoggerTableColumnInfo(name, displayName, columnIndex, int(width));
    return column;
}

} // namespace

// The text stands on the object element around the details element, hence the step up to the
// parent node.
QString LegacyXPGParser::objectTextOf(const QDomNode& details)
{
    return parseAttribute(details.parentNode(), QStringLiteral("ObjectText"));
}

GUIObject* LegacyXPGParser::parseTrendDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w,
                                              int h, int index)
{
    const QString objectText = objectTextOf(details);
    // Lower case matches the form parseObjectBase uses for object names, and the same text is the
    // key in trendObjects below. Because the name is set here, parseObjectBase finds it filled and
    // leaves it alone.
    const QString name = objectText.toLower();
    TrendContainer* trend = placeObjectAs<TrendContainer>(QStringLiteral("trendcontainer"), parentItem, x, y, w, h,
                                                          index);
    trend->setName(name);

    const int rangeMinutes = parseIntAttribute(details, QStringLiteral("DisplayRangeMinute"));
    const QColor gridColor = parseColorAttribute(details, QStringLiteral("GridColor"));
    const QColor plotColor = parseColorAttribute(details, QStringLiteral("TrendBackgroundColor"));
    const QColor background = parseColorAttribute(details, QStringLiteral("BackgroundColor"));
    const bool rightBasis = variantTrue(parseAttribute(details, QStringLiteral("RightBasis")));
    // Both counts are read even when the grid is off, so a warning about too many lines can appear
    // for a trend that draws none of them.
    const int xGridLines = parseGridLineCount(details, QStringLiteral("XGridNo"), objectText);
    const int yGridLines = parseGridLineCount(details, QStringLiteral("YGridNo"), objectText);
    const bool tools = variantTrue(parseAttribute(details, QStringLiteral("ToolOK")));
    const bool grid = variantTrue(parseAttribute(details, QStringLiteral("GridOK")));
    const bool legend = variantTrue(parseAttribute(details, QStringLiteral("LegendOK")));
    const bool legendDate = variantTrue(parseAttribute(details, QStringLiteral("LegendDateOK")));
    const QString dateFormat = parseAttribute(details, QStringLiteral("DateType"));
    const bool yLabels = strictTrue(parseAttribute(details, QStringLiteral("ShowYAxisLabels")));
    const bool xLabels = strictTrue(parseAttribute(details, QStringLiteral("ShowXAxisLabels")));

    // A range of nothing, or one no panel could show, draws nothing rather than a wrong graph.
    if (rangeMinutes <= 0 || rangeMinutes > MaximumDisplayRangeMinutes) {
        qCWarning(XPGParser).noquote() << pageName + QLatin1String(": trend ") + objectText
                + QLatin1String(" has a display range of ") + QString::number(rangeMinutes)
                + QLatin1String(" minutes and shows nothing");
        trend->setDisplayRange(0);
    } else {
        // The file gives minutes and the trend takes the value times 60, so 90 becomes 5400. The
        // check above also keeps the product within int: at most 44640 minutes, or 2678400.
        trend->setDisplayRange(rangeMinutes * 60);
    }
    trend->setGridColor(gridColor);
    trend->setPlotAreaBackgroundColor(plotColor);
    trend->setBackgroundColor(background);
    // The flag is turned round: a "RightBasis" that is true gives a trend that is not inverted.
    trend->setInverted(!rightBasis);
    // Without "GridOK" the counts from the file are not applied, and the trend keeps whatever it
    // was created with.
    if (grid) {
        trend->setXGridLineCount(xGridLines);
        trend->setYGridLineCount(yGridLines);
    }
    trend->setShowControls(tools);
    trend->setShowLegend(legend);
    trend->setShowDate(legendDate);
    trend->setDateFormat(dateFormat);
    trend->setShowYAxisLabels(yLabels);
    trend->setShowXAxisLabels(xLabels);

    objectsByIndex.insert(index, trend);
    trendObjects.insert(name, trend);
    return trend;
}

// Limits only the upper end: 100 passes as it is, 250 is reported and becomes 100, and a count of
// zero or less is returned as read. The attribute name is passed in so that the warning says which
// direction was cut.
int LegacyXPGParser::parseGridLineCount(const QDomNode& details, const QString& attribute,
                                        const QString& objectText)
{
    const int count = parseIntAttribute(details, attribute);
    if (count <= MaximumGridLines)
        return count;
    qCWarning(XPGParser).noquote() << pageName + QLatin1String(": trend ") + objectText + QLatin1String(" has ")
            + attribute + QLatin1String(" ") + QString::number(count) + QLatin1String("; drawn with ")
            + QString::number(MaximumGridLines) + QLatin1String(" grid lines");
    return MaximumGridLines;
}

// The order of steps matters. The display flags go into the table first, because the date-time
// format, the column list and the width calculation all read them back from the table instead of
// taking them as arguments.
GUIObject* LegacyXPGParser::parseDatalogDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w,
                                                int h, int index)
{
    const QString dateType = parseAttribute(details, QStringLiteral("DateType"));
    const int valueType = parseIntAttribute(details, QStringLiteral("ValueType"));
    const int options = parseIntAttribute(details, QStringLiteral("DspOption"));
    const int modelIndex = parseIntAttribute(details, QStringLiteral("LogModelIdx"));

    DataLoggerTable* table = placeObjectAs<DataLoggerTable>(QStringLiteral("dataloggertable"), parentItem, x, y, w, h,
                                                            index);
    // Each setter is called with its own bit, so a cleared bit switches the option off explicitly.
    // A "DspOption" of 19 is 1 + 2 + 16 and turns on date, time and average, with maximum, minimum
    // and sum off.
    int bit = 0;
    for (const DataLoggerTableFlagSetter setter : DisplayOptionSetters)
        (table->*setter)((options >> bit++) & 1);
    parseDatalogValueDisplayFormat(table, valueType);
    parseBaseTextHelper(details, *table);

    const bool date = table->getIsDateSelected();
    const bool time = table->getIsTimeSelected();
    // Date and time share one runtime column, so either of them is enough to ask for it.
    // parseDatalogColumns tests this combined flag and must run after it is set.
    table->setIsDateTimeSelected(date || time);
    // Built from the parts that are shown: a "DateType" of yyyy/MM/dd with the time gives
    // "yyyy/MM/dd hh:mm:ss". With the time alone the text starts with the space, and with neither
    // it stays empty.
    QString format;
    if (date)
        format += dateType;
    if (time)
        format += QLatin1String(" hh:mm:ss");
    table->setDateTimeFormat(format);

    parseDatalogColumns(details, table, modelIndex);
    connectDatalogModel(*table, modelIndex, objectTextOf(details));

    objectsByIndex.insert(index, table);
    return table;
}

// Goes from number to model in two steps: the index picks a name from modelNames, and the manager
// finds the model by that name. A missing list, an index out of range, a missing manager and an
// unknown name all end in the same warning.
void LegacyXPGParser::connectDatalogModel(DataLoggerTable& table, int modelIndex, const QString& objectText)
{
    DataLoggerModel* model = nullptr;
    // The pointer is tested first, since the size can only be asked of a list that is there.
    const bool indexed = modelNames && modelIndex >= 0 && modelIndex < modelNames->size();
    if (indexed && dataLoggerManager)
        model = dataLoggerManager->getModel(modelNames->at(modelIndex));
    if (!model) {
        qCWarning(XPGParser).noquote() << pageName + QLatin1String(": data-log table ") + objectText
                + QLatin1String(" shows data logger model ") + QString::number(modelIndex)
                + QLatin1String(", which does not exist; the table stays empty");
        // The columns were added before this call, so the table keeps its headings and merely has
        // no model connected.
        return;
    }
    table.connectDataLoggerModel(*model);
    table.setTagDisplayFormats(model->getTagDisplayFormats());
    table.setTagnames(model->getTagnames());
}

// Turns one number into a format type and a count of decimals. 0 gives type 0 with 4 decimals, 1
// to 5 give type 1 with 0 to 4 decimals (3 means 2 decimals), and 6 gives type 2 with none. Any
// other number leaves the table's own settings untouched.
void LegacyXPGParser::parseDatalogValueDisplayFormat(DataLoggerTable* table, int valueType)
{
    if (valueType == 0) {
        table->setValueDisplayFormatType(0);
        table->setDecimalPoints(4);
    } else if (valueType >= 1 && valueType <= 5) {
        table->setValueDisplayFormatType(1);
        table->setDecimalPoints(valueType - 1);
    } else if (valueType == 6) {
        table->setValueDisplayFormatType(2);
        table->setDecimalPoints(0);
    }
}

// Builds the runtime columns, the date-time column first and then one for each tag of the model.
// Column indexes and width positions run in step, so the width list must already have the runtime
// layout that parseDatalogColumnWidths produces.
void LegacyXPGParser::parseDatalogColumns(const QDomNode& details, DataLoggerTable* table, int modelIndex)
{
    const int cells = parseIntAttribute(details, QStringLiteral("XCellNo"));
    // A model index outside the lists shows no tags; connecting the model then warns.
    const bool known = modelIndex >= 0 && modelIndex < inOrderDataLoggerTagNames.size()
            && modelIndex < dataLoggerDisplayNames.size();
    const QStringList tags = known ? inOrderDataLoggerTagNames.at(modelIndex) : QStringList();
    const QStringList names = known ? dataLoggerDisplayNames.at(modelIndex) : QStringList();
    const int tagCount = tags.size();
    // Date and time are counted separately because the designed table gives each a column,
    // although the runtime joins them. Three tags with both make 3 + 1 + 1 + 1 = 6 designed
    // columns.
    const int date = table->getIsDateSelected() ? 1 : 0;
    const int time = table->getIsTimeSelected() ? 1 : 0;

    QList<double> widths;
    // The designed table has a first column of its own that the runtime table lacks as such.
    parseDatalogColumnWidths(details, widths, table, cells, tagCount + date + time + 1);
    // Gives a width for any position: past the end the last width is repeated, and an empty list
    // gives 100. The list can be empty, for example with equal widths and an "XCellNo" of 0, and
    // constLast must not be called then.
    const auto widthAt = [&widths](int position) {
        if (widths.isEmpty())
            return 100.0;
        return position < widths.size() ? widths.at(position) : widths.constLast();
    };

    QVector<DataLoggerTableColumn*> columns;
    if (table->getIsDateTimeSelected())
        columns.append(makeTableColumn(QStringLiteral("datetime"), QStringLiteral("DateTime"), 0, widthAt(0)));
    int start = 0;
    // Statistic rows need a label column even when neither date nor time is shown. In that case no
    // "datetime" column is added, but the tags still start at position 1 and the width at position
    // 0 goes to the label.
    if (table->getIsDateTimeSelected() || hasStatistics(*table)) {
        table->setDateTimeColumnWidth(int(widthAt(0)));
        start = 1;
    }
    for (int i = 0; i < tagCount; ++i) {
        const int position = start + i;
        // The list of display names may be shorter than the list of tags; a tag without one is
        // headed by its own name.
        columns.append(makeTableColumn(tags.at(i), i < names.size() ? names.at(i) : tags.at(i), position,
                                       widthAt(position)));
    }
    table->addDataLoggerColumns(columns);
}

// Converts designed widths to the runtime layout. With a 600 wide table, six equal cells, date,
// time and three tags, the start is six times 100. The first 100 is shared by the tags, giving
// 133.3 each; date and time join to 200; the first entry goes. The result is 200 and three times
// 133.3, again 600 in all.
void LegacyXPGParser::parseDatalogColumnWidths(const QDomNode& details, QList<double>& widths, DataLoggerTable* table,
                                               int cellCount, int columnCount)
{
    const int tableWidth = table->getWidth();
    if (parseIntAttribute(details, QStringLiteral("ColumnType")) == 0)
        parseDatalogColumnWidthsEqual(widths, cellCount, tableWidth, columnCount);
    else
        parseDatalogColumnWidthsUserConfigured(details, widths, cellCount, tableWidth);
    // The steps below read the first entry, so an empty list has to leave here. With no cells, a
    // single full width from the user-configured branch is kept as it is.
    if (cellCount <= 0 || widths.isEmpty())
        return;

    // Counts the columns that exist in the cells, in the runtime data and in the width list alike.
    // With ten cells but only six columns, n is 6, so no share goes to a cell that is never shown.
    // It also keeps every position below n inside the list.
    const int n = qMin(qMin(cellCount, columnCount), widths.size());
    const double first = widths.at(0);
    const int date = table->getIsDateSelected() ? 1 : 0;
    const int time = table->getIsTimeSelected() ? 1 : 0;

    // Time alone, without date or statistics, enters neither branch and is handled by the common
    // steps further down.
    if (hasStatistics(*table) || date) {
        // With statistics and neither date nor time the first column labels the statistic rows.
        if (!date && !time)
            return;
    } else if (!time) {
        // Only tag columns are left, so the first column disappears and the others share its
        // width: four columns of 100 become three of 133.3. With n at 1 there is nobody to share
        // with, and the test also avoids a division by zero.
        if (n > 1)
            spreadWidth(widths, 1, n - 1, first / (n - 1));
        widths.removeFirst();
        return;
    }

    // The first column's width goes to the tag columns that fit, or to all others.
    const int fitting = n - 1 - date - time;
    // The tag columns are the last of the n. With n at 6 and both date and time, fitting is 3 and
    // positions 3 to 5 grow. With n at 3 fitting is 0, so the date and time columns take half of
    // the first width each.
    if (fitting > 0)
        spreadWidth(widths, n - fitting, n - 1, first / fitting);
    else if (n > 1)
        spreadWidth(widths, 1, n - 1, first / (n - 1));
    // The runtime shows date and time in one column.
    if (n > 2 && date && time) {
        // Positions here still count the designed first column: 1 is the date and 2 the time. That
        // is why joining them must come before the first entry is removed; n above 2 guarantees
        // that position 2 exists.
        widths[1] += widths.at(2);
        widths.removeAt(2);
    }
    // Done last, because every position above counts this entry. Afterwards position 0 is the
    // date-time or label column that widthAt(0) asks for, or the first remaining width.
    widths.removeFirst();
}

// The division is between integers, so leftover pixels are not handed out: 500 over 6 columns
// gives 83 each and 498 in all.
void LegacyXPGParser::parseDatalogColumnWidthsEqual(QList<double>& widths, int cellCount, int tableWidth,
                                                    int columnCount)
{
    const int n = qMin(cellCount, columnCount);
    // Leaves the list empty and avoids dividing by zero; parseDatalogColumns then falls back to
    // its fixed width.
    if (n < 1)
        return;
    for (int i = 0; i < n; ++i)
        widths.append(double(tableWidth / n));
}

void LegacyXPGParser::parseDatalogColumnWidthsUserConfigured(const QDomNode& details, QList<double>& widths,
                                                             int cellCount, int tableWidth)
{
    // One column has no inner edge to read, so it takes the whole table width. The same entry is
    // made when the cell count is zero or negative.
    if (cellCount < 2) {
        widths.append(tableWidth);
        return;
    }
    // "ColumnSize<i>" is the right edge of column i as a share of the table width.
    double previous = 0;
    // Reads one edge fewer than there are cells, since the last column ends at the table's own
    // edge. For 3 cells in a width of 400 with edges 0.25 and 0.5, the widths are 100, 100 and
    // 200. Each width is the step from the previous edge, so the edges are expected to rise.
    for (int i = 0; i <= cellCount - 2; ++i) {
        const double edge = parseDoubleAttribute(details, QStringLiteral("ColumnSize") + QString::number(i));
        widths.append((edge - previous) * tableWidth);
        previous = edge;
    }
    // The rest up to the full share of 1, which makes the widths add up to the table width.
    widths.append((1 - previous) * tableWidth);
}

GUIObject* LegacyXPGParser::parseAlarmDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w,
                                              int h, int index)
{
    AlarmSummary* summary = placeObjectAs<AlarmSummary>(QStringLiteral("alarm"), parentItem, x, y, w, h, index);
    parseBaseTextHelper(details, *summary);
    summary->setSecurityManager(securityManager);
    // The manager is optional here. Without it the summary is still built with its filters,
    // columns and colours, but is not registered or connected.
    if (alarmManager) {
        alarmManager->addAlarmSummary(*summary);
        alarmManager->connectAlarmSummary(*summary);
    }

    // The "Show" options must be spelled out as "true" to take effect, while "UseOutlines" and
    // "ActClearNewEvent" stay on unless they say "false".
    const bool showOccur = strictTrue(parseAttribute(details, QStringLiteral("ShowOccur")));
    const bool showAck = strictTrue(parseAttribute(details, QStringLiteral("ShowAck")));
    const bool showRelease = strictTrue(parseAttribute(details, QStringLiteral("ShowRelease")));
    const bool showActive = strictTrue(parseAttribute(details, QStringLiteral("ShowActive")));
    const bool showHeader = strictTrue(parseAttribute(details, QStringLiteral("ShowHeader")));
    const bool outlines = notFalse(parseAttribute(details, QStringLiteral("UseOutlines")));
    const bool showTools = strictTrue(parseAttribute(details, QStringLiteral("ShowTool")));
    const bool newClearRows = notFalse(parseAttribute(details, QStringLiteral("ActClearNewEvent")));
    // The defaults below hold only where the attribute is absent. Presence is tested instead of
    // emptiness, which keeps a text deliberately left blank apart from one that was never given.
    const QDomNamedNodeMap attributes = details.attributes();
    QString warning = QStringLiteral("Warning");
    if (attributes.contains(QStringLiteral("WarningDescription")))
        warning = parseAttribute(details, QStringLiteral("WarningDescription"));
    QString clear = QStringLiteral("Clear");
    if (attributes.contains(QStringLiteral("ClearDescription")))
        clear = parseAttribute(details, QStringLiteral("ClearDescription"));

    summary->setCreateNewClearRows(newClearRows);
    summary->setFrameVisible(outlines);
    // "ShowActive" takes precedence, and the other three options are then ignored. "ShowAck" has
    // no effect by itself: it is applied only together with "ShowOccur" or "ShowRelease". If none
    // of those is set, the initial filters stay as the summary made them.
    if (showActive) {
        summary->setInitActiveFilter(true);
    } else if (showOccur || showRelease) {
        summary->setInitWarningFilter(showOccur);
        summary->setInitClearFilter(showRelease);
        summary->setInitAckedFilter(showAck);
    }
    summary->setShowHeader(showHeader);
    summary->setShowTools(showTools);
    const int group = parseIntAttribute(details, QStringLiteral("InitGroup"));
    summary->setInitialAlarmGroup(group);
    // This only reports; the group number has already been given to the summary and stays there.
    if (alarmManager && !alarmManager->getAlarmSummaryGroup(group)) {
        qCWarning(XPGParser).noquote() << pageName + QLatin1String(": alarm summary ") + objectTextOf(details)
                + QLatin1String(" shows alarm group ") + QString::number(group)
                + QLatin1String(", which does not exist; the summary stays empty");
    }

    const QDomElement element = details.toElement();
    parseAlarmColumns(element.firstChildElement(QStringLiteral("AlarmColumns")), *summary, warning, clear);
    parseAlarmColorSettingList(element.firstChildElement(QStringLiteral("AlarmColorSettingLists")), *summary);

    objectsByIndex.insert(index, summary);
    return summary;
}

// Collects the columns that parseAlarmColumn accepts and hands them over in one sorted list. Null
// results are dropped here, which the comparison relies on.
void LegacyXPGParser::parseAlarmColumns(const QDomNode& columns, AlarmSummary& summary, QString& warning,
                                        QString& clear)
{
    QList<AlarmColumn*> list;
    forEachChildNode(columns, [&](const QDomNode& column) {
        if (AlarmColumn* made = parseAlarmColumn(column, summary, warning, clear))
            list.append(made);
    });
    // Columns with the same "ColumnIndex" keep their order from the file: indexes 3, 1, 1 come out
    // as the two ones in file order and then the 3.
    std::stable_sort(list.begin(), list.end(), alarmColumnLessThan);
    summary.addAlarmColumns(list);
}

// Returns null for a column that is switched off, names an interest tag out of range or has an
// unknown type. All these checks come before the column is created, so nothing has to be cleaned
// up.
AlarmColumn* LegacyXPGParser::parseAlarmColumn(const QDomNode& column, AlarmSummary& summary, QString& warning,
                                               QString& clear)
{
    if (parseIntAttribute(column, QStringLiteral("AlarmItemEnable")) == 0)
        return nullptr;
    const QString title = parseAttribute(column, QStringLiteral("AlarmItemName"));
    const int width = parseIntAttribute(column, QStringLiteral("ItemWidth"));
    const QString typeName = parseAttribute(column, QStringLiteral("ColumnType"));
    const int columnIndex = parseIntAttribute(column, QStringLiteral("ColumnIndex"));
    const int tagIndex = parseIntAttribute(column, QStringLiteral("TagIndex"));
    int valuePoint = parseIntAttribute(column, QStringLiteral("ValuePoint"));

    AlarmColumn::ColumnType type;
    if (typeName.contains(QLatin1String("tag"))) {
        // Beyond the interest tag numbers the type would name another kind of column.
        if (tagIndex < 0 || tagIndex > MaximumInterestTagIndex) {
            qCWarning(XPGParser).noquote() << pageName + QLatin1String(": alarm column ") + title
                    + QLatin1String(" names interest tag ") + QString::number(tagIndex)
                    + QLatin1String(", which no alarm has; the column is left out");
            return nullptr;
        }
        // The interest types are consecutive numbers: index 0 is the "interest" entry itself, and
        // the highest index gives the value just below AlarmTime. The range check above fits only
        // while that entry equals AlarmColumn::Interest.
        type = AlarmColumn::ColumnType(alarmColumnTypes.value(QStringLiteral("interest")) + tagIndex);
    } else {
        // The lookup compares the exact spelling, and a name that is not in the table drops the
        // column without a warning.
        const auto found = alarmColumnTypes.constFind(typeName);
        if (found == alarmColumnTypes.constEnd())
            return nullptr;
        type = *found;
    }
    // Every value outside 0 to 5 is passed on as -1, so 7 and -3 are treated alike.
    if (valuePoint < 0 || valuePoint > 5)
        valuePoint = -1;

    // Owned by the summary from the start: a later column that fails the page takes it along.
    AlarmColumn* made = nullptr;
    if (typeName.toLower() == QLatin1String("alarm status")) {
        auto* status = new AlarmStatusColumn(&summary);
        // Only the status column receives these texts, which parseAlarmDetails read from the
        // summary element or set to the defaults.
        status->setWarningDescription(warning);
        status->setClearDescription(clear);
        made = status;
    } else {
        made = new AlarmColumn(&summary);
    }
    // The file's width is multiplied by 10, so 12 becomes 120. It has not been bounded before, and
    // a plain int product could overflow, hence ClampedInt. This call also stores the column index
    // by which the list is sorted.
    made->addAlarmColumn(title, type, columnIndex, ClampedInt::product(width, 10), valuePoint);
    return made;
}

void LegacyXPGParser::parseAlarmColorSettingList(const QDomNode& list, AlarmSummary& summary)
{
    forEachChildNode(list, [&](const QDomNode& setting) { parseAlarmColorSetting(setting, summary); });
}

void LegacyXPGParser::parseAlarmColorSetting(const QDomNode& setting, AlarmSummary& summary)
{
    const QColor acknowledgment = parseColorAttribute(setting, QStringLiteral("Acknowledgment"));
    const QColor occurs = parseColorAttribute(setting, QStringLiteral("Occurs"));
    const QColor release = parseColorAttribute(setting, QStringLiteral("Release"));
    const int level = parseIntAttribute(setting, QStringLiteral("index"));
    // All three colours have the same type, so the compiler would not notice a swap. The call
    // takes occurs, release, acknowledgment, which is not the order in which they are read above.
    summary.addAlarmLevelColors(level, occurs, release, acknowledgment);
}

// Must stay a strict comparison, since std::stable_sort requires that equal elements are not less
// than each other. Both pointers must be non-null.
bool LegacyXPGParser::alarmColumnLessThan(AlarmColumn* first, AlarmColumn* second)
{
    return first->getColumnIndex() < second->getColumnIndex();
}

} // namespace orvan
