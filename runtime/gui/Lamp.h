#pragma once

#include "gui/GUIObject.h"

#include <QHash>
#include <QPointer>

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

public:
    // How the values of the (up to four) state tags make the state:
    // 0: the first tag on or off gives 1 or 0;
    // 1: tag p on sets bit p of the state;
    // 2: the first tag's value is the state number;
    // 3 (any other): 1 + the first tag that is on, 0 when none is.
    enum StateMode : int { BitState = 0, BitsState = 1, ValueState = 2, FirstOnState = 3 };
    enum ActionDelayTypes : int {};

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

    int getDelayInterval() const { return delayInterval; }
    ActionDelayTypes getDelayType() const { return delayType; }
    bool getEmptyImage() const { return emptyImage; }
    bool getShowDelay() const { return showDelay; }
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

private:
    int delayInterval = 0;
    ActionDelayTypes delayType = ActionDelayTypes(0);
    bool emptyImage = false;
    bool showDelay = false;
    StateMode stateMode = StateMode(0);
    QHash<int, QPointer<ImageProperties>> images;
    QHash<int, StateText> texts;
    int state = 0;
    QVariant placeValues[4];
};

} // namespace orvan
