#include "LegacyGLBParser.h"

#include "gui/ImageProperties.h"

#include <QFile>

namespace orvan {

LegacyGLBParser::LegacyGLBParser() = default;
LegacyGLBParser::~LegacyGLBParser() = default;

QString LegacyGLBParser::getXSDFilePath()
{
    return QStringLiteral(":/xsd/GLB.xsd");
}

void LegacyGLBParser::parse(const QString& filePath)
{
    validateOrThrow(filePath);
    // Image paths are relative to the library's directory.
    fileInfo.setFile(filePath);
    QFile file(filePath);
    loadDocument(file);
    parseObjectLists(firstElement(QStringLiteral("ObjectLists")));
}

void LegacyGLBParser::parseObjectLists(const QDomNode& node)
{
    forEachChildNode(node, [this](const QDomNode& object) { parseObject(object); });
}

void LegacyGLBParser::parseObject(const QDomNode& node)
{
    const int index = parseIntAttribute(node, QStringLiteral("index"));
    parseObjectBase(node.firstChild(), index);
}

void LegacyGLBParser::parseObjectBase(const QDomNode& node, int index)
{
    const QString image = parseAttribute(node, QStringLiteral("img"));
    parseBitmapDetails(node.firstChild(), index, image);
}

void LegacyGLBParser::parseBitmapDetails(const QDomNode& node, int index, const QString& image)
{
    const QString absolutePath = fileInfo.path() + QLatin1Char('/') + image;
    const bool transparent = parseFlagAttribute(node, QStringLiteral("UseTransMode"));
    const QColor removeColor = parseColorAttribute(node, QStringLiteral("TransColor"));

    auto* properties = new ImageProperties(nullptr);
    properties->setRemoveColor(removeColor);
    properties->setAbsoluteImagePath(absolutePath);
    properties->setRelativeImagePath(image);
    properties->setHasTransparentBackground(transparent);
    // The library lies in the project directory; an image resolving outside it is not opened.
    properties->setProjectDirectory(fileInfo.path());
    properties->createPixmap();
    // A later image of the same index replaces the earlier one, which nobody else holds.
    delete imagePropertiesMap.value(index);
    imagePropertiesMap.insert(index, properties);
}

} // namespace orvan
