#pragma once

#include "gui/GUIObject.h"

#include <QList>
#include <QPointer>
#include <QStringList>

namespace orvan {

class ImageProperties;

// Frame-by-frame images shown one after the other while running.
class Animation : public GUIObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList fileNames READ getFileNames NOTIFY fileNamesChanged)
    Q_PROPERTY(int maxRepeatCount READ getMaxRepeatCount WRITE setMaxRepeatCount NOTIFY maxRepeatCountChanged)
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(int interval READ getInterval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool animationSuspended READ isAnimationSuspended WRITE setAnimationSuspended NOTIFY animationSuspendedChanged)

public:
    explicit Animation(QObject* parent = nullptr);

    void addImageProperties(ImageProperties* properties);
    QList<ImageProperties*> getImageProperties() const;
    void setInterval(int milliseconds);
    void setMaxRepeatCount(int count);
    void setRunning(bool running);
    void setAnimationSuspended(bool suspended);

    // One image source per frame: "image://bitmaps/<relative path>" for a transparent
    // frame (served with its colour removed), else "file:" and its path.
    QStringList getFileNames() const;
    int getInterval() const { return interval; }
    int getMaxRepeatCount() const { return maxRepeatCount; }
    bool isRunning() const { return running; }
    bool isAnimationSuspended() const { return animationSuspended; }

    // An animation trigger tag runs the animation while its value is true.
    void setTagValue(const QVariant& value) override;

signals:
    void fileNamesChanged();
    void maxRepeatCountChanged();
    void runningChanged();
    void intervalChanged();
    void animationSuspendedChanged();

private:
    QList<QPointer<ImageProperties>> frames;
    int interval = 100;
    int maxRepeatCount = -1;
    bool running = false;
    bool animationSuspended = false;
};

} // namespace orvan
