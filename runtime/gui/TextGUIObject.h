/*
 * Declares the text style as Qt properties, so QML or other meta-object users can read, set and
 * watch it. The properties fall into two groups, each with one shared change signal, and the
 * setters emit the signal of their group. A subclass such as Text inherits all of this and adds
 * its own content.
 */
#pragma once

#include "gui/GUIObject.h"

namespace orvan {

// Font, colour and alignment of the objects that show text.
class TextGUIObject : public GUIObject
{
    Q_OBJECT
    Q_PROPERTY(QColor fontColor READ getFontColor WRITE setFontColor NOTIFY fontChanged)
    Q_PROPERTY(QString fontFamily READ getFontFamily WRITE setFontFamily NOTIFY fontChanged)
    Q_PROPERTY(int fontWeight READ getFontWeight WRITE setFontWeight NOTIFY fontChanged)
    Q_PROPERTY(bool italic READ getItalic WRITE setItalic NOTIFY fontChanged)
    Q_PROPERTY(bool underline READ getUnderline WRITE setUnderline NOTIFY fontChanged)
    Q_PROPERTY(int pointSize READ getPointSize WRITE setPointSize NOTIFY fontChanged)
    Q_PROPERTY(int horizontalAlignment READ getHorizontalAlignment WRITE setHorizontalAlignment NOTIFY alignmentChanged)
    Q_PROPERTY(int verticalAlignment READ getVerticalAlignment WRITE setVerticalAlignment NOTIFY alignmentChanged)

public:
    explicit TextGUIObject(QObject* parent = nullptr);

    void setFontColor(const QColor& color);
    void setFontFamily(const QString& family);
    void setPointSize(int size);
    void setItalic(bool italic);
    void setUnderline(bool underline);
    void setFontWeight(int weight);
    void setHorizontalAlignment(int alignment);
    void setVerticalAlignment(int alignment);

    QColor getFontColor() const { return fontColor; }
    QString getFontFamily() const { return fontFamily; }
    int getPointSize() const { return pointSize; }
    bool getItalic() const { return italic; }
    bool getUnderline() const { return underline; }
    int getFontWeight() const { return fontWeight; }
    int getHorizontalAlignment() const { return horizontalAlignment; }
    int getVerticalAlignment() const { return verticalAlignment; }

signals:
    // Covers the colour as well as the font itself. It carries no argument, so a receiver has to
    // read the properties to learn which one changed.
    void fontChanged();
    // Emitted for either direction, apart from fontChanged(), so a realignment does not notify
    // font bindings.
    void alignmentChanged();

private:
    QColor fontColor = Qt::black;
    QString fontFamily;
    int pointSize = 10;
    bool italic = false;
    bool underline = false;
    int fontWeight = 50;
    // The alignments are kept as plain int values of Qt::Alignment flags, and the setters store
    // what they get without checking that it fits the direction.
    int horizontalAlignment = Qt::AlignLeft;
    int verticalAlignment = Qt::AlignTop;
};

} // namespace orvan
