#pragma once

#include "gui/GUIObject.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTimer>

namespace orvan {

class ImageProperties;

// A switch lamp: per state an image and a text with its font; state tags choose the state.
class Lamp : public GUIObject
{
    Q_OBJECT
    Q_PROPERTY(int state READ getState WRITE setState NOTIFY stateChanged)
    // What the template shows for the current state.
    Q_PROPERTY(QString stateImageSource READ getStateImageSource NOTIFY stateContentChanged)
    Q_PROPERTY(QString stateText READ getCurrentText NOTIFY stateContentChanged)
    Q_PROPERTY(QColor stateFontColor READ getCurrentFontColor NOTIFY stateContentChanged)
    Q_PROPERTY(QString stateFontFamily READ getCurrentFontFamily NOTIFY stateContentChanged)
    Q_PROPERTY(bool stateBold READ getCurrentBold NOTIFY stateContentChanged)
    Q_PROPERTY(bool stateItalic READ getCurrentItalic NOTIFY stateContentChanged)
    Q_PROPERTY(bool stateUnderline READ getCurrentUnderline NOTIFY stateContentChanged)
    Q_PROPERTY(int stateFontSize READ getCurrentFontSize NOTIFY stateContentChanged)
    Q_PROPERTY(int stateHorizontalAlignment READ getCurrentHorizontalAlignment NOTIFY stateContentChanged)
    Q_PROPERTY(int stateVerticalAlignment READ getCurrentVerticalAlignment NOTIFY stateContentChanged)
    // How far the hold delay has run, 0 to 1, on a lamp that shows its delay; 0 when none runs.
    Q_PROPERTY(qreal delayProgress READ getDelayProgress NOTIFY delayProgressChanged)

public:
    // How the values of the (up to four) state tags make the state:
    // 0: the first tag on or off gives 1 or 0;
    // 1: tag p on sets bit p of the state;
    // 2: the first tag's value is the state number;
    // 3 (any other): 1 + the first tag that is on, 0 when none is.
    enum StateMode : int { BitState = 0, BitsState = 1, ValueState = 2, FirstOnState = 3 };
    // How the touches act in time, as bits (the editor writes "TouchDelay" + "TouchType"),
    // both over the delay interval:
    // HoldToOperate: the press actions run only once the lamp has been held for the interval;
    //   a release (or a press taken away) before then cancels them. The release actions still
    //   run on release, so a momentary pair always ends at its release value.
    // OffDelay: the release actions run the interval after the release. A new touch before
    //   then runs them first, at once, so that press and release actions keep their order.
    // An interval of 0 (or less) is no delay; other bits are ignored. Actions are gated when
    // they run, so a user logged out during a hold is refused.
    enum ActionDelayTypes : int { NoActionDelay = 0x0, HoldToOperate = 0x1, OffDelay = 0x2 };

    struct StateText
    {
        QString text;
        QColor color;
        QString fontFamily;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        int fontSize = 0;
        int horizontalAlignment = 0;
        int verticalAlignment = 0;
    };

    explicit Lamp(QObject* parent = nullptr);

    void setDelayInterval(int milliseconds);
    void setDelayType(Lamp::ActionDelayTypes type);
    void setEmptyImage(bool empty);
    void setShowDelay(bool show);
    void setStateMode(Lamp::StateMode mode);
    void addImageProperties(int& state, ImageProperties& properties);
    void addText(int state, const QString& text);
    void addTextColor(int state, const QColor& color);
    void addFontFamily(int state, const QString& family);
    void addBold(int state, bool bold);
    void addItalic(int state, bool italic);
    void addUnderline(int state, bool underline);
    void addFontSize(int state, int size);
    void addHorizontalAlignment(int state, int alignment);
    void addVerticalAlignment(int state, int alignment);

    // The touch as the template hands it over: emits pressed() and released(), the signals
    // the lamp's actions are gated on, when the delay type makes them due.
    void press() override;
    void release() override;

    int getDelayInterval() const { return delayInterval; }
    ActionDelayTypes getDelayType() const { return delayType; }
    bool getEmptyImage() const { return emptyImage; }
    bool getShowDelay() const { return showDelay; }
    qreal getDelayProgress() const { return delayProgress; }
    StateMode getStateMode() const { return stateMode; }
    ImageProperties* getImageProperties(int state) const;
    StateText getStateText(int state) const { return texts.value(state); }
    QList<int> getStates() const;

    int getState() const { return state; }
    void setState(int state);
    // The value of the state tag in that place (0 to 3); the state follows the state mode.
    void setPlaceValue(int place, const QVariant& value);

    // The current state's image ("image://bitmaps/..." when its background is removed, else
    // the file), or empty without one or for a lamp without shape.
    QString getStateImageSource() const;
    QString getCurrentText() const { return texts.value(state).text; }
    QColor getCurrentFontColor() const { return texts.value(state).color; }
    QString getCurrentFontFamily() const { return texts.value(state).fontFamily; }
    bool getCurrentBold() const { return texts.value(state).bold; }
    bool getCurrentItalic() const { return texts.value(state).italic; }
    bool getCurrentUnderline() const { return texts.value(state).underline; }
    int getCurrentFontSize() const { return texts.value(state).fontSize; }
    int getCurrentHorizontalAlignment() const { return texts.value(state).horizontalAlignment; }
    int getCurrentVerticalAlignment() const { return texts.value(state).verticalAlignment; }

signals:
    void stateChanged();
    void stateContentChanged();
    void delayProgressChanged();

private:
    bool delays(ActionDelayTypes type) const { return (delayType & type) && delayInterval > 0; }
    void completeHold();
    void cancelHold();
    // Runs the release actions an off delay still holds back.
    void runPendingRelease();
    void updateDelayProgress();
    void setDelayProgress(qreal progress);

    int delayInterval = 0;
    ActionDelayTypes delayType = NoActionDelay;
    bool emptyImage = false;
    bool showDelay = false;
    QTimer holdTimer;
    QTimer offDelayTimer;
    // Moves the progress of a shown hold delay along.
    QTimer progressTimer;
    QElapsedTimer holdClock;
    qreal delayProgress = 0;
    StateMode stateMode = StateMode(0);
    QHash<int, QPointer<ImageProperties>> images;
    QHash<int, StateText> texts;
    int state = 0;
    QVariant placeValues[4];
};

} // namespace orvan
