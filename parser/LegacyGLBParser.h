#pragma once

#include "LegacyBaseFileParser.h"

#include <QHash>

namespace orvan {

class ImageProperties;

// Reads the switch-lamp image library: one ImageProperties per numbered bitmap, its pixmap
// created at once. The page parsers keep a pointer to the map, so the parser lives until the
// pages are read; the images themselves outlive it.
class LegacyGLBParser : public LegacyBaseFileParser
{
public:
    LegacyGLBParser();
    ~LegacyGLBParser() override;

    void parse(const QString& filePath) override;
    QString getXSDFilePath() override;

    QHash<int, ImageProperties*>& getImagePropertiesMap() { return imagePropertiesMap; }

    void parseObjectLists(const QDomNode& node);
    void parseObject(const QDomNode& node);
    void parseObjectBase(const QDomNode& node, int index);
    void parseBitmapDetails(const QDomNode& node, int index, const QString& image);

private:
    QHash<int, ImageProperties*> imagePropertiesMap;
};

} // namespace orvan
