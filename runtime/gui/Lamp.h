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

public:
    // Numbers as the page files give them; their meaning is the lamp's.
    enum StateMode : int {};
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

signals:
    void stateChanged();

private:
    int delayInterval = 0;
    ActionDelayTypes delayType = ActionDelayTypes(0);
    bool emptyImage = false;
    bool showDelay = false;
    StateMode stateMode = StateMode(0);
    QHash<int, QPointer<ImageProperties>> images;
    QHash<int, StateText> texts;
    int state = 0;
};

} // namespace orvan
