// Shape, bitmap and animation objects: each is the common placement plus its colours,
// shape data or images.

#include "LegacyXPGParser.h"

#include "ClampedInt.h"
#include "gui/Animation.h"
#include "gui/Arc.h"
#include "gui/ClosedArc.h"
#include "gui/Ellipse.h"
#include "gui/Image.h"
#include "gui/ImageProperties.h"
#include "gui/ImageProvider.h"
#include "gui/Line.h"
#include "gui/PolyLine.h"
#include "gui/Rectangle.h"
#include "gui/RoundArc.h"
#include "gui/RoundedRectangle.h"
#include "gui/ShapePoint.h"

namespace orvan {

namespace {

// Builds the drawing objects of a page from their attributes: filled shapes, arcs, lines,
// polygons, bitmaps and animations. Each method places its object through the common placement and
// then sets what is special to it. The arc variants share one routine and a table of quarters,
// lines and polygons share the conversion of page coordinates to object coordinates, and pictures
// share the creation of image properties. Pictures are found by file names made up of the page
// name, the object's text and its index.
struct ArcQuarter
{
    Arc::Corner start;
    Arc::Corner end;
    Arc::Corner connecting;
};

// "StartAngle" selects the quarter of the ellipse; a round arc is closed through the
// connecting corner.
const QHash<int, ArcQuarter>& arcQuarters()
{
    // Only these four exact angles are known; 45, 360 or -90 finds nothing. The table is built
    // once and returned by reference, which lets callers compare constFind and constEnd from
    // separate calls.
    static const QHash<int, ArcQuarter> quarters = {
        { 0, { Arc::TopRight, Arc::BottomLeft, Arc::TopLeft } },
        { 90, { Arc::BottomRight, Arc::TopLeft, Arc::TopRight } },
        { 180, { Arc::BottomLeft, Arc::TopRight, Arc::BottomRight } },
        { 270, { Arc::TopLeft, Arc::BottomRight, Arc::BottomLeft } },
    };
    return quarters;
}

// Coordinates are relative to the box, with y growing downwards: in a box of 40 by 30, BottomRight
// is (40, 30) and TopRight is (40, 0).
QPoint cornerPoint(Arc::Corner corner, int width, int height)
{
    switch (corner) {
    case Arc::TopLeft:
        return QPoint(0, 0);
    case Arc::TopRight:
        return QPoint(width, 0);
    case Arc::BottomRight:
        return QPoint(width, height);
    case Arc::BottomLeft:
        return QPoint(0, height);
    }
    // Reached only for a value outside the four corners; the result is then (0, 0), the same as
    // TopLeft.
    return QPoint();
}

// A point of a line or polygon, relative to the object's own top-left corner in page
// coordinates, and the same position as a fraction of the object's size.
ShapePoint shapePoint(int x, int y, int objectX1, int objectY1, int w, int h)
{
    // The offset is taken through ClampedInt, as the difference of two extreme coordinates may not
    // fit an int.
    ShapePoint point(ClampedInt::difference(x, objectX1), ClampedInt::difference(y, objectY1));
    // Converted to double before subtracting, which avoids both int overflow and integer division.
    // With x = 150, an object starting at 100 and a width of 200, the offset is 50 and the ratio
    // 0.25.
    point.setXRatio((double(x) - objectX1) / w);
    point.setYRatio((double(y) - objectY1) / h);
    return point;
}

} // namespace

// The colour attribute is read before the mode is looked at, so it is read for a transparent shape
// as well.
QColor LegacyXPGParser::parseShapeBackground(const QDomNode& details)
{
    const QColor color = parseColorAttribute(details, QStringLiteral("BackgroundColor"));
    if (parseAttribute(details, QStringLiteral("BackgroundMode")) == QLatin1String("transparency"))
        return QColor(Qt::transparent);
    return color;
}

LegacyXPGParser::ShapeColors LegacyXPGParser::parseShapeColors(const QDomNode& details)
{
    ShapeColors colors;
    colors.border = parseColorAttribute(details, QStringLiteral("PenColor"));
    colors.background = parseShapeBackground(details);
    return colors;
}

void LegacyXPGParser::applyShapeColors(GUIObject& shape, const ShapeColors& colors)
{
    shape.setBackgroundColor(colors.background);
    shape.setBorderColor(colors.border);
}

// Reads the colours before placing the object, so an error while reading them leaves no half-made
// shape on the page. T must be a GUIObject type that matches the type name, since the name decides
// what is created.
template<typename T>
T* LegacyXPGParser::parseFilledShape(const QDomNode& details, const QString& typeName, QQuickItem& parentItem, int x,
                                     int y, int w, int h, int index)
{
    const ShapeColors colors = parseShapeColors(details);
    T* shape = placeObjectAs<T>(typeName, parentItem, x, y, w, h, index);
    applyShapeColors(*shape, colors);
    return shape;
}

GUIObject* LegacyXPGParser::parseRectDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w,
                                             int h, int index)
{
    return parseFilledShape<Rectangle>(details, QStringLiteral("Rectangle"), parentItem, x, y, w, h, index);
}

GUIObject* LegacyXPGParser::parseCircleDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w,
                                               int h, int index)
{
    return parseFilledShape<Ellipse>(details, QStringLiteral("ellipse"), parentItem, x, y, w, h, index);
}

GUIObject* LegacyXPGParser::parseRoundedRectDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y,
                                                    int w, int h, int index)
{
    // Everything is read before the object is made, so a missing radius leaves no object.
    const ShapeColors colors = parseShapeColors(details);
    // The attribute holds the full width of the corner ellipse, so it is halved to a radius; 25
    // becomes 12. If the shape is only 20 wide, the check below sees 20 < 24 and reduces the
    // radius to 10.
    int radiusX = parseIntAttribute(details, QStringLiteral("RoundX")) / 2;
    int radiusY = parseIntAttribute(details, QStringLiteral("RoundY")) / 2;
    // The radius never exceeds half the side.
    if (w < 2 * radiusX)
        radiusX = w / 2;
    // Height is limited separately from width, so the two radii of a corner may differ. Doubling a
    // value that was halved before cannot overflow.
    if (h < 2 * radiusY)
        radiusY = h / 2;
    auto* rectangle = placeObjectAs<RoundedRectangle>(QStringLiteral("roundedrectangle"), parentItem, x, y, w, h, index);
    rectangle->setRadiusX(radiusX);
    rectangle->setRadiusY(radiusY);
    applyShapeColors(*rectangle, colors);
    return rectangle;
}

// Shared by the open, closed and round arcs; the type name decides which of them is created.
// Returns null for an unknown start angle, and does so before placement, so no object is left
// behind.
GUIObject* LegacyXPGParser::parseArcDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int /*w*/,
                                            int /*h*/, int index, const QString& typeName)
{
    const QColor pen = parseColorAttribute(details, QStringLiteral("PenColor"));
    const int halfX = parseIntAttribute(details, QStringLiteral("HalfX"));
    const int halfY = parseIntAttribute(details, QStringLiteral("HalfY"));
    const int startAngle = parseIntAttribute(details, QStringLiteral("StartAngle"));
    const auto quarter = arcQuarters().constFind(startAngle);
    if (quarter == arcQuarters().constEnd())
        return nullptr;

    // The arc's box is one quarter of the full ellipse, whatever the header rectangle says.
    Arc* arc = placeObjectAs<Arc>(typeName, parentItem, x, y, halfX, halfY, index);
    arc->setBorderColor(pen);
    arc->setStartCorner(quarter->start);
    arc->setEndCorner(quarter->end);
    // The points repeat the corners as coordinates inside the arc's own box. For an angle of 90
    // with half axes 40 and 30, the arc runs from (40, 30) to (0, 0).
    arc->setStartPoint(cornerPoint(quarter->start, halfX, halfY));
    arc->setEndPoint(cornerPoint(quarter->end, halfX, halfY));
    arc->setRadiusX(halfX);
    arc->setRadiusY(halfY);
    return arc;
}

GUIObject* LegacyXPGParser::parseOpenArcDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w,
                                                int h, int index)
{
    return parseArcDetails(details, parentItem, x, y, w, h, index, QStringLiteral("arc"));
}

GUIObject* LegacyXPGParser::parseClosedArcDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y,
                                                  int w, int h, int index)
{
    GUIObject* object = parseArcDetails(details, parentItem, x, y, w, h, index, QStringLiteral("closedarc"));
    // The cast gives null for a null object, so an unknown start angle passes through and the
    // caller receives null.
    if (ClosedArc* arc = qobject_cast<ClosedArc*>(object))
        arc->setBackgroundColor(parseShapeBackground(details));
    return object;
}

// Adds the background and the connecting corner to the common arc. Without a round arc to work on,
// it returns what parseArcDetails gave, which may be null.
GUIObject* LegacyXPGParser::parseRoundArcDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y,
                                                 int w, int h, int index)
{
    GUIObject* object = parseArcDetails(details, parentItem, x, y, w, h, index, QStringLiteral("roundarc"));
    RoundArc* arc = qobject_cast<RoundArc*>(object);
    if (!arc)
        return object;
    arc->setBackgroundColor(parseShapeBackground(details));
    // The pie slice is closed through the connecting corner of its quarter.
    for (const ArcQuarter& quarter : arcQuarters()) {
        // parseArcDetails hands back only the object, so the quarter is found again from its
        // corners. No two quarters share the same start and end, so the first match is the right
        // one.
        if (quarter.start == arc->getStartCorner() && quarter.end == arc->getEndCorner()) {
            arc->setConnectingCorner(quarter.connecting);
            // The arc was placed with the half axes as its size, so this uses the same box as the
            // start and end points. For a start angle of 180 the connecting point is the bottom
            // right corner, at full width and height.
            arc->setConnectingPoint(cornerPoint(quarter.connecting, arc->getWidth(), arc->getHeight()));
            break;
        }
    }
    return arc;
}

// The end points are given in page coordinates, so they are converted relative to objectX1 and
// objectY1, not to the x and y used for placement.
GUIObject* LegacyXPGParser::parseLineDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w,
                                             int h, int index, int objectX1, int objectY1)
{
    const QColor pen = parseColorAttribute(details, QStringLiteral("PenColor"));
    const int penWidth = parseIntAttribute(details, QStringLiteral("PenWidth"));
    const int x1 = parseIntAttribute(details, QStringLiteral("X1"));
    const int y1 = parseIntAttribute(details, QStringLiteral("Y1"));
    const int x2 = parseIntAttribute(details, QStringLiteral("X2"));
    const int y2 = parseIntAttribute(details, QStringLiteral("Y2"));

    Line* line = placeObjectAs<Line>(QStringLiteral("line"), parentItem, x, y, w, h, index);
    line->setStartPoint(shapePoint(x1, y1, objectX1, objectY1, w, h));
    line->setEndPoint(shapePoint(x2, y2, objectX1, objectY1, w, h));
    line->setLineWidth(penWidth);
    line->setBorderColor(pen);
    return line;
}

// Handles polylines and polygons alike. The first pair becomes the start point and the rest form
// the point list, so the start point is not repeated at the head of that list.
GUIObject* LegacyXPGParser::parsePolyShapeDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y,
                                                  int w, int h, int index, int objectX1, int objectY1,
                                                  const QString& typeName)
{
    const QColor pen = parseColorAttribute(details, QStringLiteral("PenColor"));
    const int penWidth = parseIntAttribute(details, QStringLiteral("PenWidth"));
    QColor fill = parseShapeBackground(details);
    // A polyline is never filled.
    if (typeName == QLatin1String("polyline"))
        fill = Qt::transparent;

    PolyLine* shape = placeObjectAs<PolyLine>(typeName, parentItem, x, y, w, h, index);
    shape->setLineWidth(penWidth);
    shape->setBorderColor(pen);
    shape->setBackgroundColor(fill);

    QList<ShapePoint> points;
    bool first = true;
    // Every child node of "NumberOfPoints" is a "Pair".
    forEachChildNode(details.firstChild(), [&](const QDomNode& pair) {
        const ShapePoint point = shapePoint(parseIntAttribute(pair, QStringLiteral("X")),
                                            parseIntAttribute(pair, QStringLiteral("Y")), objectX1, objectY1, w, h);
        if (first)
            shape->setStartPoint(point);
        else
            points.append(point);
        // Set after the pair is stored, so only the first child node is treated as the start
        // point.
        first = false;
    });
    // Closes the outline by returning to the start: pairs A, B, C give the start point A and the
    // list B, C, A. A polyline keeps B, C and stays open.
    if (typeName.toLower() == QLatin1String("polygon"))
        points.append(shape->getStartPoint());
    shape->setPoints(points);
    return shape;
}

GUIObject* LegacyXPGParser::parseBitmapDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y, int w,
                                               int h, int index)
{
    Image* image = placeObjectAs<Image>(QStringLiteral("Image"), parentItem, x, y, w, h, index);
    // The text belongs to the parent node, not to the details. On a page "Main", text "Pump" and
    // index 7 lead to "img/Main/Pump_7.bmp".
    const QString objectText = parseAttribute(details.parentNode(), QStringLiteral("ObjectText"));
    const QString relativePath = imageDirectory() + objectText + QLatin1Char('_') + QString::number(index)
        + QLatin1String(".bmp");
    const bool transparent = parseFlagAttribute(details, QStringLiteral("UseTransMode"));
    const QColor removeColor = parseColorAttribute(details, QStringLiteral("TransColor"));
    image->setImageProperties(createImageProperties(relativePath, transparent, removeColor, w, h));
    return image;
}

// Collects one image for each frame, then sets the speed and the number of runs. A frame count of
// zero or less skips the loop and leaves the animation without images.
GUIObject* LegacyXPGParser::parseAnimationDetails(const QDomNode& details, QQuickItem& parentItem, int x, int y,
                                                  int w, int h, int index)
{
    Animation* animation = placeObjectAs<Animation>(QStringLiteral("animation"), parentItem, x, y, w, h, index);
    const bool transparent = parseFlagAttribute(details, QStringLiteral("UseTransMode"));
    const int interval = parseIntAttribute(details, QStringLiteral("Interval100ms"));
    const int imageCount = parseIntAttribute(details, QStringLiteral("NumberOfImages"));
    int runCount = parseIntAttribute(details, QStringLiteral("RunCount"));
    if (runCount == 0)
        runCount = -1; // repeat without end

    for (int frame = 0; frame < imageCount; ++frame) {
        const QString objectText = parseAttribute(details.parentNode(), QStringLiteral("ObjectText"));
        // Each frame has a transparent colour of its own, numbered from 0: "TransColor0",
        // "TransColor1" and so on.
        const QColor removeColor = parseColorAttribute(details, QStringLiteral("TransColor") + QString::number(frame));
        animation->addImageProperties(createAnimationImage(objectText, transparent, removeColor, w, h, frame, index));
    }
    // The attribute counts steps of 100 ms, so 5 becomes 500. The product goes through ClampedInt
    // because a large attribute value could overflow an int.
    animation->setInterval(ClampedInt::product(interval, 100));
    animation->setMaxRepeatCount(runCount);
    return animation;
}

// The frame number comes before the object index in the file name, so frame 2 of object 7 with the
// text "Pump" is "Pump_2_7.bmp".
ImageProperties* LegacyXPGParser::createAnimationImage(const QString& objectText, bool transparent,
                                                       const QColor& removeColor, int width, int height,
                                                       int frameIndex, int objectIndex)
{
    const QString relativePath = imageDirectory() + objectText + QLatin1Char('_') + QString::number(frameIndex)
        + QLatin1Char('_') + QString::number(objectIndex) + QLatin1String(".bmp");
    return createImageProperties(relativePath, transparent, removeColor, width, height);
}

// Ends with a slash, as the callers append the file name directly.
QString LegacyXPGParser::imageDirectory() const
{
    // Concatenated, not formatted: object names may hold "%" signs.
    return QLatin1String("img/") + pageName + QLatin1Char('/');
}

ImageProperties* LegacyXPGParser::createImageProperties(const QString& relativePath, bool transparent,
                                                        const QColor& removeColor, int width, int height)
{
    // Owned by nobody in particular: the image provider and the objects showing it use it.
    auto* properties = new ImageProperties(nullptr);
    properties->setRemoveColor(removeColor);
    // Based on the directory of the page file: a page in "/proj" and the relative path
    // "img/Main/Pump_7.bmp" give "/proj/img/Main/Pump_7.bmp".
    properties->setAbsoluteImagePath(fileInfo.path() + QLatin1Char('/') + relativePath);
    properties->setRelativeImagePath(relativePath);
    properties->setHasTransparentBackground(transparent);
    properties->setWidth(width);
    properties->setHeight(height);
    // A name that climbs out of the project directory gets no picture.
    properties->setProjectDirectory(projectDirectory);
    // Read when the page is first drawn: most pages of a large project are never shown.
    properties->createPixmapWhenDrawn();
    // Registered last, when all properties are set, under the relative path as its key. Without a
    // provider the object still receives its properties.
    if (imageProvider)
        imageProvider->addImageProperties(relativePath, *properties);
    return properties;
}

} // namespace orvan
