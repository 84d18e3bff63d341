#pragma once
// A panel that shows one centred caption over a face of its own colour,
// framed by a raised bevel. The board's tiles and the presentation panel are
// made of it. Its mouse-down and key-press handlers are plain bindings that
// can be read, cleared and set again: the board locks its input by detaching
// a handler and attaching it again later.

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QString>
#include <functional>
#include <optional>

class CaptionPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(QColor face READ face WRITE setFace)
    Q_PROPERTY(int bevelWidth READ bevelWidth WRITE setBevelWidth)

public:
    // sender: the panel that was pressed; button: any mouse button.
    using MouseDownHandler = std::function<void(QObject *sender, Qt::MouseButton button)>;
    // sender: the panel; key: the character typed.
    using KeyPressHandler = std::function<void(QObject *sender, QChar key)>;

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

    const MouseDownHandler &onMouseDown() const { return mouseDown_; }
    void setOnMouseDown(MouseDownHandler handler) { mouseDown_ = std::move(handler); }
    const KeyPressHandler &onKeyPress() const { return keyPress_; }
    void setOnKeyPress(KeyPressHandler handler) { keyPress_ = std::move(handler); }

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

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Paints the bevel as the style would, without its line drawing; false
    // (and nothing painted) where the look is left to the style.
    bool paintBevel(QPainter &painter);

    QString caption_;
    QColor face_;
    MouseDownHandler mouseDown_;
    KeyPressHandler keyPress_;
    bool alignClient_ = false;
    std::optional<QFont> loadedFont_;
};
