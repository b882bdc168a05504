/*
 * Looks bitmaps up by path in a table guarded by one mutex, which is held for the table access
 * alone. requestPixmap takes a shared pointer out of the table and then fetches and scales the
 * image without the lock, so a large picture does not hold up other lookups.
 */
#include "gui/ImageProvider.h"

#include "gui/Bitmap.h"
#include "gui/ImageProperties.h"
#include "logging/RuntimeLogging.h"

#include <QUrl>

namespace orvan {

ImageProvider::ImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Pixmap)
{
}

void ImageProvider::addImageProperties(const QString& relativePath, ImageProperties& properties)
{
    const std::lock_guard<std::mutex> locker(mutex);
    // A path registered twice keeps the later entry.
    images.insert(relativePath, Entry { &properties, properties.bitmap() });
}

ImageProperties* ImageProvider::getImageProperties(const QString& relativePath) const
{
    const std::lock_guard<std::mutex> locker(mutex);
    return images.value(relativePath).properties;
}

std::shared_ptr<const Bitmap> ImageProvider::findBitmap(const QString& relativePath) const
{
    const std::lock_guard<std::mutex> locker(mutex);
    const auto found = images.constFind(relativePath);
    // Null also when the entry is there but its bitmap is already gone.
    return found == images.cend() ? nullptr : found->bitmap.lock();
}

int ImageProvider::count() const
{
    const std::lock_guard<std::mutex> locker(mutex);
    return images.size();
}

QPixmap ImageProvider::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize)
{
    std::shared_ptr<const Bitmap> bitmap = findBitmap(id);
    // The id is tried as given first, so a name that really contains "%20" is found before its
    // decoded form.
    if (!bitmap)
        bitmap = findBitmap(QUrl::fromPercentEncoding(id.toUtf8()));
    const QImage image = bitmap ? bitmap->image() : QImage();
    if (image.isNull()) {
        qCWarning(gui).noquote() << "No bitmap" << id;
        return QPixmap();
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // Reports the bitmap's own size, taken before any scaling.
    if (size)
        *size = pixmap.size();
    if (requestedSize.isValid() && !requestedSize.isEmpty() && requestedSize != pixmap.size())
        pixmap = pixmap.scaled(requestedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return pixmap;
}

} // namespace orvan
