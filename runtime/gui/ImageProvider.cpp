/*
 * Looks up registered bitmaps by relative path for Qt Quick and returns them as pixmaps, scaled on
 * request. The table does not own its entries, so a deleted bitmap is answered like an unknown
 * one. The mutex covers the table only; decoding happens after it is released.
 */
#include "gui/ImageProvider.h"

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
    images.insert(relativePath, &properties);
}

ImageProperties* ImageProvider::getImageProperties(const QString& relativePath) const
{
    const std::lock_guard<std::mutex> locker(mutex);
    return images.value(relativePath);
}

int ImageProvider::count() const
{
    const std::lock_guard<std::mutex> locker(mutex);
    return images.size();
}

QPixmap ImageProvider::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize)
{
    ImageProperties* properties = getImageProperties(id);
    // The id is tried as it came first, then decoded, so "a%20b.png" also finds "a b.png".
    if (!properties)
        properties = getImageProperties(QUrl::fromPercentEncoding(id.toUtf8()));
    if (!properties || !properties->hasPixmap()) {
        qCWarning(gui).noquote() << "No bitmap" << id;
        return QPixmap();
    }
    QPixmap pixmap = properties->getPixmap();
    // Reports the bitmap's own size, before any scaling.
    if (size)
        *size = pixmap.size();
    // A request with a zero side, such as 50x0, keeps the original size.
    if (requestedSize.isValid() && !requestedSize.isEmpty() && requestedSize != pixmap.size())
        pixmap = pixmap.scaled(requestedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return pixmap;
}

} // namespace orvan
