#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QString>

#include "gui/Bitmap.h"

#include <memory>

namespace orvan {

// One bitmap of a project: where it lies, its size on screen and the colour made
// transparent. The image provider "bitmaps" serves it under its relative path.
class ImageProperties : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasTransparentBackground READ getHasTransparentBackground CONSTANT)
    Q_PROPERTY(QString id READ getId CONSTANT)
    Q_PROPERTY(QString sourceUrl READ getSourceUrl CONSTANT)

public:
    explicit ImageProperties(QObject* parent = nullptr);

    void setRemoveColor(const QColor& color);
    void setHasTransparentBackground(bool transparent);
    void setAbsoluteImagePath(const QString& path);
    void setRelativeImagePath(const QString& path);
    void setWidth(int width);
    void setHeight(int height);
    // The directory the image must lie in; a path that resolves outside it is not opened.
    void setProjectDirectory(const QString& directory);

    QColor getRemoveColor() const { return removeColor; }
    bool getHasTransparentBackground() const { return hasTransparentBackground; }
    QString getAbsoluteImagePath() const { return absoluteImagePath; }
    // The image as a template's source: always from the "bitmaps" provider, which serves only
    // the picture createPixmap loaded, so every image shown has passed the directory check.
    // Empty when there is no picture (refused, missing or not loaded). Percent-encoded, so
    // '#', '?' and '%' stay part of names.
    QString getSourceUrl() const;
    QString getRelativeImagePath() const { return relativeImagePath; }
    QString getId() const { return relativeImagePath; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    QString getProjectDirectory() const { return projectDirectory; }

    // Loads the bitmap; with a transparent background, pixels of the remove colour become
    // transparent. A missing, unreadable or outside file leaves no picture and warns.
    void createPixmap();
    // The same, but only the place is checked now: the bitmap is read when first asked for
    // (drawn), so the bitmaps of pages never shown cost nothing.
    void createPixmapWhenDrawn();
    bool hasPixmap() const;
    QPixmap getPixmap() const;
    QImage getImage() const;
    // The pixels, shared with whoever serves them off the GUI thread.
    std::shared_ptr<const Bitmap> bitmap() const { return pixels; }

private:
    bool isInsideProject() const;
    Bitmap::Source source() const;
    // Loads the bitmap the given way when it lies inside the project, or warns and clears it.
    void loadIfInside(void (Bitmap::*load)(const Bitmap::Source&));

    QColor removeColor;
    bool hasTransparentBackground = false;
    QString absoluteImagePath;
    QString relativeImagePath;
    QString projectDirectory;
    int width = 0;
    int height = 0;
    // Decoded on demand, possibly on an image loading thread of the scene.
    const std::shared_ptr<Bitmap> pixels = std::make_shared<Bitmap>();
};

} // namespace orvan
