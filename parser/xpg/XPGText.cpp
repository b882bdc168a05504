// Text and value display objects, and the text helpers the input, table and alarm objects share.

#include "LegacyXPGParser.h"

#include "gui/dataviews/AlarmSummary.h"
#include "gui/DateTime.h"
#include "gui/DynamicTag.h"
#include "gui/Text.h"
#include "gui/TextGUIObject.h"
#include "strings/StringGroup.h"
#include "strings/StringTable.h"
#include "subscriptions/MultiLanguageStringColumnSubscription.h"
#include "tags/SubscriptionFactory.h"

#include <QFont>

namespace orvan {

namespace {

// "Weight" 0 to 9 on the QFont weight scale; 0 is the editor's "don't care", drawn normal.
constexpr int FontWeights[] = { 50, 0, 12, 25, 50, 57, 63, 75, 81, 87 };
constexpr int FontWeightCount = int(sizeof(FontWeights) / sizeof(FontWeights[0]));

// Two bits each of "Format"; the fourth value of a pair is the first again.
constexpr int HorizontalAlignments[] = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignLeft };
constexpr int VerticalAlignments[] = { Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom, Qt::AlignTop };

} // namespace

void LegacyXPGParser::parseBaseTextHelper(const QDomNode& details, TextGUIObject& object)
{
    const QString fontName = parseAttribute(details, QStringLiteral("FontName"));
    const bool italic = parseFlagAttribute(details, QStringLiteral("Italic"));
    const bool underline = parseFlagAttribute(details, QStringLiteral("Underline"));
    const int weight = parseIntAttribute(details, QStringLiteral("Weight"));
    const int fontSize = parseIntAttribute(details, QStringLiteral("FontSize"));
    int format = parseIntAttribute(details, QStringLiteral("Format"));

    // An alarm summary colours its rows by alarm state, never by the file's font colour.
    if (!qobject_cast<const AlarmSummary*>(&object))
        object.setFontColor(parseColorAttribute(details, QStringLiteral("FontColor")));

    parseBaseTextFormatHelper(format, object);
    object.setFontFamily(fontName);
    object.setPointSize(fontSize);
    object.setItalic(italic);
    object.setUnderline(underline);
    // A weight outside the table is drawn normal.
    object.setFontWeight(weight >= 0 && weight < FontWeightCount ? FontWeights[weight] : QFont::Normal);
}

void LegacyXPGParser::parseBaseTextFormatHelper(int& format, TextGUIObject& object)
{
    object.setVerticalAlignment(VerticalAlignments[(format >> 2) & 3]);
    object.setHorizontalAlignment(HorizontalAlignments[format & 3]);
}

void LegacyXPGParser::parseBaseTextBackgroundHelper(const QDomNode& details, TextGUIObject& object)
{
    const QColor color = parseColorAttribute(details, QStringLiteral("BackgroundColor"));
    // Without "BackgroundMode" a text is filled. The test is the opposite of the shapes'
    // ("fill" or not, there "transparency" or not); for the two schema values both agree.
    QString mode = QStringLiteral("fill");
    if (details.attributes().contains(QStringLiteral("BackgroundMode")))
        mode = parseAttribute(details, QStringLiteral("BackgroundMode"));
    object.setBackgroundColor(mode == QLatin1String("fill") ? color : QColor(Qt::transparent));
}

GUIObject* LegacyXPGParser::parseTextDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w,
                                             int h, int index, bool noText)
{
    Text* text = placeObjectAs<Text>(QStringLiteral("Text"), parentItem, x, y, w, h, index);
    text->setTextContent(noText ? QString() : parseAttribute(details, QStringLiteral("ObjectText")));
    parseBaseTextBackgroundHelper(details, *text);
    parseBaseTextHelper(details, *text);
    return text;
}

GUIObject* LegacyXPGParser::parseStringValueObjectDetails(const QDomNode& details, QQuickItem& parentItem, int x,
                                                          int y, int w, int h, int index)
{
    // Shows its "ObjectText" until a string value control drives it.
    return parseTextDetails(details, parentItem, x, y, w, h, index, false);
}

GUIObject* LegacyXPGParser::parseMultiStringValueDetails(const QDomNode& details, QQuickItem& parentItem, int x,
                                                         int y, int w, int h, int index)
{
    Text* text = qobject_cast<Text*>(parseTextDetails(details, parentItem, x, y, w, h, index, true));
    if (!text)
        return nullptr;

    const int group = parseIntAttribute(details, QStringLiteral("GroupNo"));
    const int row = parseIntAttribute(details, QStringLiteral("Value"));
    if (!stringTable)
        return text;
    text->setTextContent(stringTable->getString(group, row, 0));

    // In a multi-language group the selector tag chooses the column.
    const StringGroup* stringGroup = stringTable->getStringGroup(group);
    if (!stringGroup || stringGroup->getIsSingleColumn() || multiLanguageSelectorTagName.isEmpty()
        || !subscriptionFactory)
        return text;
    Subscription* created =
        subscriptionFactory->create(QStringLiteral("multilanguagestringcolumn"), multiLanguageSelectorTagName);
    auto* subscription = qobject_cast<MultiLanguageStringColumnSubscription*>(created);
    if (!subscription) {
        delete created;
        return text;
    }
    subscription->setGUIObject(*text);
    subscription->setGroupIndex(group);
    subscription->setRowIndex(row);
    subscription->setStringTable(*stringTable);
    subscriptions.append(subscription);
    return text;
}

GUIObject* LegacyXPGParser::parseDateTimeDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y,
                                                 int w, int h, int index)
{
    DateTime* dateTime = placeObjectAs<DateTime>(QStringLiteral("datetime"), parentItem, x, y, w, h, index);
    // Used as a Qt date-time format as it stands.
    dateTime->setDisplayFormat(parseAttribute(details, QStringLiteral("DisplayType")));
    parseBaseTextBackgroundHelper(details, *dateTime);
    parseBaseTextHelper(details, *dateTime);
    return dateTime;
}

GUIObject* LegacyXPGParser::parseTagValueObjectDetails(const QDomNode& details, QQuickItem& parentItem, int x,
                                                       int y, int w, int h, int index)
{
    DynamicTag* tagValue = placeObjectAs<DynamicTag>(QStringLiteral("dynamictag"), parentItem, x, y, w, h, index);
    const QColor fontColor = parseColorAttribute(details, QStringLiteral("FontColor"));
    const QString initialText = parseAttribute(details, QStringLiteral("ObjectText"));
    tagValue->setFontColor(fontColor);
    // Shown until the tag's first value arrives through its tag value control.
    tagValue->setTextContent(initialText);
    parseBaseTextBackgroundHelper(details, *tagValue);
    parseBaseTextHelper(details, *tagValue);
    return tagValue;
}

} // namespace orvan
