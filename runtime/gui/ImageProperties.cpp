/*
 * Loads a project's bitmap from disk and hands it out as an image, a pixmap or a provider URL. The
 * setters come first, then createPixmap() or createPixmapWhenDrawn(), which check the path and
 * either decode now or leave a pending mark. With the mark set, the first getter that needs the
 * picture decodes it, using the path and colour settings of that moment. The picture and the mark
 * are shared between threads under imageMutex.
 */
#include "gui/ImageProperties.h"

#include "gui/ProjectPaths.h"

#include "logging/RuntimeLogging.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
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
    // Cleaned first so that inner steps cannot hide a way out: "a/../../b.png" becomes "../b.png"
    // and is refused, while "a/../b.png" becomes "b.png" and passes.
    const QString relative = QDir::cleanPath(relativeImagePath);
    if (!relativeImagePath.isEmpty()
        && (QDir::isAbsolutePath(relative) || relative == QLatin1String("..")
            || relative.startsWith(QLatin1String("../"))))
        return false;
    // Without a project directory only the relative path has been checked.
    if (projectDirectory.isEmpty())
        return true;

    return isInsideDirectory(projectDirectory, absoluteImagePath);
}

void ImageProperties::createPixmap()
{
    QImage decoded;
    if (isInsideProject())
        decode(decoded);
    else
        qCWarning(gui).noquote() << "Image" << absoluteImagePath << "lies outside the project directory; not opened";
    // Taken only after decoding, so other threads can still get the previous picture meanwhile. A
    // refused or unreadable file replaces that picture with a null one.
    const std::lock_guard<std::mutex> lock(imageMutex);
    image = decoded;
    decodePending = false;
}

void ImageProperties::createPixmapWhenDrawn()
{
    const bool inside = isInsideProject();
    if (!inside)
        qCWarning(gui).noquote() << "Image" << absoluteImagePath << "lies outside the project directory; not opened";
    const std::lock_guard<std::mutex> lock(imageMutex);
    image = QImage();
    decodePending = inside;
}

bool ImageProperties::decode(QImage& decoded) const
{
    QImageReader reader(absoluteImagePath);
    QImage loaded = reader.read();
    if (loaded.isNull()) {
        qCWarning(gui).noquote() << "Cannot load image" << absoluteImagePath << ":" << reader.errorString();
        return false;
    }
    if (hasTransparentBackground) {
        // This format holds one 32-bit QRgb per pixel, which the cast below relies on, and has the
        // alpha that clearing needs.
        loaded = loaded.convertToFormat(QImage::Format_ARGB32);
        // Alpha is masked out on both sides, so a half-transparent pixel of the remove colour
        // matches too.
        const QRgb remove = removeColor.rgb() & RGB_MASK;
        for (int row = 0; row < loaded.height(); ++row) {
            auto* pixel = reinterpret_cast<QRgb*>(loaded.scanLine(row));
            for (int column = 0; column < loaded.width(); ++column) {
                if ((pixel[column] & RGB_MASK) == remove)
                    pixel[column] = 0;
            }
        }
    }
    decoded = loaded;
    return true;
}

// The caller must already hold imageMutex, which is not recursive.
void ImageProperties::decodeIfPending() const
{
    // Held while decoding, so that two threads asking at once read the file once.
    if (decodePending) {
        // Cleared whatever the outcome, so a file that fails is tried and warned about once, not
        // on every request.
        decodePending = false;
        decode(image);
    }
}

bool ImageProperties::hasPixmap() const
{
    const std::lock_guard<std::mutex> lock(imageMutex);
    decodeIfPending();
    return !image.isNull();
}

QImage ImageProperties::getImage() const
{
    const std::lock_guard<std::mutex> lock(imageMutex);
    decodeIfPending();
    return image;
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
    // Slashes stay as they are: "a b/c#1.png" gives "a%20b/c%231.png".
    return QStringLiteral("image://bitmaps/")
            + QString::fromLatin1(QUrl::toPercentEncoding(getRelativeImagePath(), "/"));
}

} // namespace orvan
