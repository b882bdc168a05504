// Animation controls: tag-driven subscriptions that move, size, turn, show, blink and colour an
// object, or write a tag's value or a string-table entry into it.

#include "LegacyXPGParser.h"
#include "ClampedInt.h"

#include "gui/DynamicTag.h"
#include "gui/GUIObject.h"
#include "gui/TextFormatter.h"
#include "strings/StringGroup.h"
#include "strings/StringTable.h"
#include "subscriptions/BlinkSubscription.h"
#include "subscriptions/ColorChangeSubscription.h"
#include "subscriptions/MoveSubscription.h"
#include "subscriptions/RotateSubscription.h"
#include "subscriptions/SizeSubscription.h"
#include "subscriptions/StringTableRowSubscription.h"
#include "subscriptions/VisibleSubscription.h"

#include <QColor>

#include <memory>

namespace orvan {

namespace {

// Attribute name that each control here hands to parseControlTarget, which yields the tag name and
// the object to animate.
const QString PointIndex = QStringLiteral("PointIndex");

} // namespace

void LegacyXPGParser::parseAnimationControlDetails(const QDomNode& details, int objectIndex)
{
    const ControlTarget target = parseControlTarget(details, PointIndex, objectIndex);
    // A plain GUISubscription is enough, as this control has no settings of its own.
    if (target.isValid())
        createGUISubscription<GUISubscription>(QStringLiteral("animationtrigger"), target.tagName, *target.object);
}

void LegacyXPGParser::parseMoveVerticalDetails(const QDomNode& details, int objectIndex)
{
    parseMoveDetails(details, objectIndex, true);
}

void LegacyXPGParser::parseMoveHorizontalDetails(const QDomNode& details, int objectIndex)
{
    parseMoveDetails(details, objectIndex, false);
}

// Shared by both directions; vertical selects the attribute names, the kind of subscription and
// the axis. The attributes are read before the subscription is made, so one that is missing and
// throws leaves no half-configured subscription behind.
void LegacyXPGParser::parseMoveDetails(const QDomNode& details, int objectIndex, bool vertical)
{
    const ControlTarget target = parseControlTarget(details, PointIndex, objectIndex);
    if (!target.isValid())
        return;
    const double endValue = parseDoubleAttribute(details, QStringLiteral("EndValue"));
    const double startValue = parseDoubleAttribute(details, QStringLiteral("StartValue"));
    const int end = parseIntAttribute(details, vertical ? QStringLiteral("EndY") : QStringLiteral("EndX"));
    const int start = parseIntAttribute(details, vertical ? QStringLiteral("StartY") : QStringLiteral("StartX"));
    // Only the sign of delta is used. From StartY 100 to EndY 40 it is -60, which selects Bottom;
    // an EndY of 160 gives 60 and Top. Equal ends fall in with the negative case, so they select
    // Bottom or Right.
    const int delta = ClampedInt::difference(end, start);

    auto* move = createGUISubscription<MoveSubscription>(
        vertical ? QStringLiteral("verticalmove") : QStringLiteral("horizontalmove"), target.tagName, *target.object);
    if (!move)
        return;
    // StartValue is passed as the minimum and EndValue as the maximum just as the file gives them;
    // they are not sorted.
    move->setMinimum(startValue);
    move->setMaximum(endValue);
    move->setDistance(ClampedInt::distance(end, start));
    // The axis starts at the object's own position, not at StartX or StartY, which supply only
    // distance and direction. The object must therefore have its position before its controls are
    // parsed.
    if (vertical) {
        move->setMinAxis(target.object->getY());
        move->setBasePosition(delta > 0 ? MoveSubscription::Top : MoveSubscription::Bottom);
    } else {
        move->setMinAxis(target.object->getX());
        move->setBasePosition(delta > 0 ? MoveSubscription::Left : MoveSubscription::Right);
    }
}

void LegacyXPGParser::parseSizeVerticalDetails(const QDomNode& details, int objectIndex)
{
    parseSizeDetails(details, objectIndex, true);
}

void LegacyXPGParser::parseSizeHorizontalDetails(const QDomNode& details, int objectIndex)
{
    parseSizeDetails(details, objectIndex, false);
}

// Works like parseMoveDetails: one body for both directions, with the attributes read before the
// subscription is made.
void LegacyXPGParser::parseSizeDetails(const QDomNode& details, int objectIndex, bool vertical)
{
    const ControlTarget target = parseControlTarget(details, PointIndex, objectIndex);
    if (!target.isValid())
        return;
    const double maxValue = parseDoubleAttribute(details, QStringLiteral("MaxVal"));
    const double minValue = parseDoubleAttribute(details, QStringLiteral("MinVal"));
    const QString base = parseAttribute(details, QStringLiteral("Base")).toLower();
    // Top or Left stands unless Base names another edge of the same direction. "Center" suits
    // both, but "right" on a vertical control, or an unknown word, keeps the default.
    int position = vertical ? SizeSubscription::Top : SizeSubscription::Left;
    if (base == QLatin1String("center"))
        position = SizeSubscription::Center;
    else if (vertical && base == QLatin1String("bottom"))
        position = SizeSubscription::Bottom;
    else if (!vertical && base == QLatin1String("right"))
        position = SizeSubscription::Right;

    auto* size = createGUISubscription<SizeSubscription>(
        vertical ? QStringLiteral("verticalsize") : QStringLiteral("horizontalsize"), target.tagName, *target.object);
    if (!size)
        return;
    size->setMinimum(minValue);
    size->setMaximum(maxValue);
    // The object's present height or width becomes its largest size, so its geometry has to be set
    // before this control is parsed.
    size->setMaxSize(vertical ? target.object->getHeight() : target.object->getWidth());
    size->setMinAxis(vertical ? target.object->getY() : target.object->getX());
    size->setBasePosition(position);
}

void LegacyXPGParser::parseBlinkDetails(const QDomNode& details, int objectIndex)
{
    const ControlTarget target = parseControlTarget(details, PointIndex, objectIndex);
    if (!target.isValid())
        return;
    const int condition = parseIntAttribute(details, QStringLiteral("Condition"));
    const int period = parseIntAttribute(details, QStringLiteral("Period"));
    // A Period of 5 sets 500. A plain int product could overflow for a large Period, which is
    // undefined in C++. The period is stored on the object itself, so it is set even when no
    // subscription can be made.
    target.object->setBlinkPeriod(ClampedInt::product(period, 100));

    // Condition 0 passes true; any other number passes false.
    if (auto* blink = createGUISubscription<BlinkSubscription>(QStringLiteral("blink"), target.tagName,
                                                               *target.object))
        blink->setBlinkCondition(condition == 0);
}

void LegacyXPGParser::parseRotateDetails(const QDomNode& details, int objectIndex)
{
    const ControlTarget target = parseControlTarget(details, PointIndex, objectIndex);
    if (!target.isValid())
        return;
    // The file's centre is in page coordinates; the object's own position is relative to its
    // group, so the origin is taken from its "ObjectBase" when there is one.
    int originX = target.object->getX();
    int originY = target.object->getY();
    // The expected nesting is ObjectBase, then ControlBase, then these details. Both names have to
    // match before the origin is replaced; with any other nesting the object's own position stays.
    const QDomNode control = details.parentNode();
    const QDomNode objectBase = control.isNull() ? QDomNode() : control.parentNode();
    if (!control.isNull() && control.nodeName() == QLatin1String("ControlBase") && !objectBase.isNull()
        && objectBase.nodeName() == QLatin1String("ObjectBase")) {
        originX = parseIntAttribute(objectBase, QStringLiteral("ObjectX1"));
        originY = parseIntAttribute(objectBase, QStringLiteral("ObjectY1"));
    }
    const double minValue = parseDoubleAttribute(details, QStringLiteral("MinVal"));
    const double maxValue = parseDoubleAttribute(details, QStringLiteral("MaxVal"));
    const int centerX = parseIntAttribute(details, QStringLiteral("CenterX"));
    const int centerY = parseIntAttribute(details, QStringLiteral("CenterY"));
    const int angle = parseIntAttribute(details, QStringLiteral("Angle"));
    const QString direction = parseAttribute(details, QStringLiteral("Direction")).toLower();

    auto* rotate = createGUISubscription<RotateSubscription>(QStringLiteral("rotate"), target.tagName,
                                                             *target.object);
    if (!rotate)
        return;
    rotate->setMinimum(minValue);
    rotate->setMaximum(maxValue);
    // The centre becomes an offset from the origin: CenterX 150 with ObjectX1 100 gives 50. Both
    // numbers must be in the same coordinates, which is why the origin is chosen above.
    rotate->setCenterX(ClampedInt::difference(centerX, originX));
    rotate->setCenterY(ClampedInt::difference(centerY, originY));
    rotate->setMaxAngle(angle);
    // Only "clockwise", in any letter case, turns that way; every other text, an empty one
    // included, means anticlockwise.
    rotate->setDirection(direction == QLatin1String("clockwise") ? RotateSubscription::Clockwise
                                                                 : RotateSubscription::Anticlockwise);
}

void LegacyXPGParser::parseShowDetails(const QDomNode& details, int objectIndex)
{
    const ControlTarget target = parseControlTarget(details, PointIndex, objectIndex);
    if (!target.isValid())
        return;
    const int condition = parseIntAttribute(details, QStringLiteral("Condition"));
    // The condition is coded as for blinking: 0 passes true, any other number false.
    if (auto* visible = createGUISubscription<VisibleSubscription>(QStringLiteral("visible"), target.tagName,
                                                                   *target.object))
        visible->setVisibleCondition(condition == 0);
}

// Each child node of the details is one colour step, appended in document order with its two
// colours and the value to compare with.
void LegacyXPGParser::parseColorDetails(const QDomNode& details, int objectIndex)
{
    const ControlTarget target = parseControlTarget(details, PointIndex, objectIndex);
    if (!target.isValid())
        return;
    // Made before its steps are read; a step without an attribute throws and the
    // subscription is dropped with the page.
    auto* color = createSubscriptionAs<ColorChangeSubscription>(QStringLiteral("colorchange"), target.tagName,
                                                                *target.object);
    if (!color)
        return;
    // Holds the subscription while the steps are read, so that a throwing step deletes it instead
    // of leaking it.
    std::unique_ptr<ColorChangeSubscription> owner(color);
    // The object is set and the subscription appended by hand, because this one comes from
    // createSubscriptionAs and not from createGUISubscription.
    color->setGUIObject(*target.object);
    forEachChildNode(details, [this, color](const QDomNode& step) {
        const QColor background = parseColorAttribute(step, QStringLiteral("BackColor"));
        const QColor pen = parseColorAttribute(step, QStringLiteral("PenColor"));
        const double compareValue = parseDoubleAttribute(step, QStringLiteral("CmpValue"));
        color->appendColorDetails(background, pen, QVariant(compareValue));
    });
    // The base colours are those the object has now, so its own colours must be parsed before this
    // control.
    color->setBaseBackgroundColor(QColor(target.object->getBackgroundColorName()));
    color->setBasePenColor(QColor(target.object->getBorderColorName()));
    // Ownership is given up only here, when all steps have been read and the subscription is
    // complete.
    subscriptions.append(owner.release());
}

// Unlike the other controls, this one needs an object that is a DynamicTag. The format attributes
// are read before that is checked, so they must be present even when the control is then skipped.
void LegacyXPGParser::parseTagValueControlDetails(const QDomNode& details, int objectIndex)
{
    const ControlTarget target = parseControlTarget(details, PointIndex, objectIndex);
    if (!target.isValid())
        return;
    TextFormatter formatter;
    formatter.setTotalDigitNum(parseIntAttribute(details, QStringLiteral("FullLength")));
    formatter.setDecimalDigitNum(parseIntAttribute(details, QStringLiteral("FloatLength")));
    formatter.setShowHexadecimal(parseFlagAttribute(details, QStringLiteral("HexaForm")));
    formatter.setShowLeadingZeroes(parseFlagAttribute(details, QStringLiteral("ZeroPrefix")));
    formatter.setShowThousandsSeparator(parseFlagAttribute(details, QStringLiteral("ShowThousandsSeparator")));

    // The cast gives null for any other kind of object; the control is then skipped with a warning
    // and the object itself stays.
    auto* display = qobject_cast<DynamicTag*>(target.object);
    if (!display) {
        warnControlSkipped(*target.object, QStringLiteral("TagValueControl (the object shows no tag value)"));
        return;
    }
    // The format is set before the tag is bound, so the subscription is made for a display that is
    // already configured.
    display->setTextFormatter(formatter);
    createGUISubscription<GUISubscription>(QStringLiteral("dynamictag"), target.tagName, *display);
}

void LegacyXPGParser::parseStringValueControlDetails(const QDomNode& details, int objectIndex)
{
    const ControlTarget target = parseControlTarget(details, PointIndex, objectIndex);
    if (!target.isValid())
        return;
    const int groupNumber = parseIntAttribute(details, QStringLiteral("GroupNo"));
    // A page without a string table and a table without this group both end as null, and so in the
    // same warning.
    const StringGroup* group = stringTable ? stringTable->getStringGroup(groupNumber) : nullptr;
    if (!group) {
        warnControlSkipped(*target.object, QStringLiteral("StringValueControl (no string group %1)").arg(groupNumber));
        return;
    }
    auto* row = createGUISubscription<StringTableRowSubscription>(QStringLiteral("stringtablerow"), target.tagName,
                                                                  *target.object);
    if (!row)
        return;
    row->setGroupIndex(groupNumber);
    row->setStringTable(*stringTable);

    // The row subscription alone is enough when the group has a single column or no language
    // selector tag is named. Otherwise a second one follows, so the selector's name must be known
    // before this control is parsed.
    if (group->getIsSingleColumn() || multiLanguageSelectorTagName.isEmpty())
        return;
    // Bound to the language selector's tag, not to the control's own: one tag picks the row, the
    // other the column.
    auto* column = createSubscriptionAs<StringTableColumnSubscription>(QStringLiteral("stringtablecolumn"),
                                                                       multiLanguageSelectorTagName, *target.object);
    if (!column)
        return;
    // The column works through the row subscription, which is why the row is made first. If no
    // column can be made, the row remains in use by itself.
    column->setRowSubscription(row);
    subscriptions.append(column);
}

} // namespace orvan
