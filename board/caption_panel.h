#pragma once
// A panel that shows one centred caption over a face of its own colour,
// framed by a raised bevel. The board's tiles and the presentation panel are
// made of it. A press of any mouse button is reported when the button goes
// down; keys go on to the window.

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QString>
#include <optional>

class CaptionPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(QColor face READ face WRITE setFace)
    Q_PROPERTY(int bevelWidth READ bevelWidth WRITE setBevelWidth)

public:
    explicit CaptionPanel(QWidget *parent = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString &text);

    QColor face() const { return face_; }
    void setFace(const QColor &colour);

    // The colour of the caption's letters.
    QColor fontColour() const;
    void setFontColour(const QColor &colour);

    int bevelWidth() const { return lineWidth(); }
    void setBevelWidth(int width);

    // While aligned to the client, the panel covers its parent's whole area
    // and follows its size. Without it, it keeps its last size and place.
    bool alignedToClient() const { return alignClient_; }
    void setAlignedToClient(bool on);

    // Looks the caption's font up ahead of its first paint, which then
    // finds it ready: at the presentation's size, finding and opening the
    // font is more work than drawing the letters. Once for each font.
    void loadFontAhead();
    // Whether the font the panel has now was looked up ahead.
    bool fontLoadedAhead() const { return loadedFont_ == font(); }

    // A thick frame of high contrast around the panel: the keyboard's frame
    // (the accessible state "focused") or the switch scan's highlight
    // ("selected").
    enum class Mark { None, Focused, Selected };
    Mark mark() const { return mark_; }
    void setMark(Mark mark);
    // The frame's width for the panel's size.
    int markWidth() const;

signals:
    // sender: the panel that was pressed; button: any mouse button. The
    // second press of a double click is a press like any other.
    void mouseDown(QObject *sender, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Paints the bevel as the style would, without its line drawing; false
    // (and nothing painted) where the look is left to the style.
    bool paintBevel(QPainter &painter);

    QString caption_;
    QColor face_;
    bool alignClient_ = false;
    Mark mark_ = Mark::None;
    std::optional<QFont> loadedFont_;
};
