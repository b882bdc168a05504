/*
 * Turns an image's path settings into pixels once the path has passed a directory check. Both load
 * methods go through loadIfInside, which takes the loading function as a member pointer, so the
 * immediate and the deferred way share one check. The setters only store their value; paths,
 * remove colour and project directory must be set before loading, because they are read at that
 * moment.
 */
#include "gui/ImageProperties.h"

#include "gui/ProjectPaths.h"

#include "logging/RuntimeLogging.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace orvan {

ImageProperties::ImageProperties(QObject* parent)
    : QObject(parent)
{
}

void ImageProperties::setRemoveColor(const QColor& color)
{
    removeColor = color;
}

void ImageProperties::setHasTransparentBackground(bool transparent)
{
    hasTransparentBackground = transparent;
}

void ImageProperties::setAbsoluteImagePath(const QString& path)
{
    absoluteImagePath = path;
}

void ImageProperties::setRelativeImagePath(const QString& path)
{
    relativeImagePath = path;
}

void ImageProperties::setWidth(int value)
{
    width = value;
}

void ImageProperties::setHeight(int value)
{
    height = value;
}

void ImageProperties::setProjectDirectory(const QString& directory)
{
    projectDirectory = directory;
}

bool ImageProperties::isInsideProject() const
{
    // Cleaned first so that inner ".." steps count: "a/../../x.png" becomes "../x.png" and is
    // refused, while "a/../x.png" becomes "x.png" and passes.
    const QString relative = QDir::cleanPath(relativeImagePath);
    if (!relativeImagePath.isEmpty()
        && (QDir::isAbsolutePath(relative) || relative == QLatin1String("..")
            || relative.startsWith(QLatin1String("../"))))
        return false;
    // Without a project directory, the relative path test above is the only check.
    if (projectDirectory.isEmpty())
        return true;

    return isInsideDirectory(projectDirectory, absoluteImagePath);
}

Bitmap::Source ImageProperties::source() const
{
    return Bitmap::Source { absoluteImagePath, hasTransparentBackground, removeColor };
}

void ImageProperties::loadIfInside(void (Bitmap::*load)(const Bitmap::Source&))
{
    if (isInsideProject()) {
        (pixels.get()->*load)(source());
        return;
    }
    qCWarning(gui).noquote() << "Image" << absoluteImagePath << "lies outside the project directory; not opened";
    // Drops a picture from an earlier load, so a refused path does not go on showing the old
    // image.
    pixels->clear();
}

void ImageProperties::createPixmap()
{
    loadIfInside(&Bitmap::load);
}

void ImageProperties::createPixmapWhenDrawn()
{
    loadIfInside(&Bitmap::loadWhenDrawn);
}

bool ImageProperties::hasPixmap() const
{
    return !pixels->isNull();
}

QImage ImageProperties::getImage() const
{
    return pixels->image();
}

QPixmap ImageProperties::getPixmap() const
{
    return QPixmap::fromImage(getImage());
}

QString ImageProperties::getSourceUrl() const
{
    // A file: URL here would let Qt Quick open the path itself, past the directory check.
    if (!hasPixmap())
        return QString();
    // The slash is left unencoded to keep folders readable: "a b/c#1.png" gives "a%20b/c%231.png".
    return QStringLiteral("image://bitmaps/")
            + QString::fromLatin1(QUrl::toPercentEncoding(getRelativeImagePath(), "/"));
}

} // namespace orvan
