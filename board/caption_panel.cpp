#include "board/caption_panel.h"

#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace {

// What assistive technology sees of a panel: a text, named by the caption
// the panel shows now, in its present letter case.
class CaptionPanelAccessible : public QAccessibleWidget {
public:
    explicit CaptionPanelAccessible(CaptionPanel *p) : QAccessibleWidget(p, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString own = widget()->accessibleName();
            return own.isEmpty() ? static_cast<CaptionPanel *>(widget())->caption() : own;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const auto mark = static_cast<CaptionPanel *>(widget())->mark();
        s.focusable = true;
        s.selectable = true;
        s.focused = mark == CaptionPanel::Mark::Focused;
        s.selected = mark == CaptionPanel::Mark::Selected;
        return s;
    }
};

QAccessibleInterface *captionPanelAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("CaptionPanel") && object && object->isWidgetType())
        return new CaptionPanelAccessible(static_cast<CaptionPanel *>(object));
    return nullptr;
}

} // namespace

CaptionPanel::CaptionPanel(QWidget *parent) : QFrame(parent)
{
    static const bool accessible = [] {
        QAccessible::installFactory(captionPanelAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    setFace(palette().color(QPalette::Button));
}

void CaptionPanel::setMark(Mark mark)
{
    if (mark_ == mark)
        return;
    QAccessible::State changed;
    changed.focused = mark_ == Mark::Focused || mark == Mark::Focused;
    changed.selected = mark_ == Mark::Selected || mark == Mark::Selected;
    mark_ = mark;
    update();
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    if (mark_ == Mark::Focused) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

int CaptionPanel::markWidth() const
{
    return std::max(4, std::min(width(), height()) / 24);
}

void CaptionPanel::setCaption(const QString &text)
{
    if (caption_ == text)
        return;
    caption_ = text;
    update();
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void CaptionPanel::setFace(const QColor &colour)
{
    face_ = colour;
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
}

QColor CaptionPanel::fontColour() const
{
    return palette().color(QPalette::WindowText);
}

void CaptionPanel::setFontColour(const QColor &colour)
{
    if (colour == fontColour())
        return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

void CaptionPanel::loadFontAhead()
{
    if (fontLoadedAhead())
        return;
    // Any measure of the font has the font system find and open it, and
    // keep it for whoever asks for the same font next.
    (void)QFontMetricsF(font()).height();
    loadedFont_ = font();
}

void CaptionPanel::setBevelWidth(int width)
{
    setLineWidth(width);
}

void CaptionPanel::setAlignedToClient(bool on)
{
    if (alignClient_ == on)
        return;
    alignClient_ = on;
    QWidget *p = parentWidget();
    if (!p)
        return;
    if (on) {
        p->installEventFilter(this);
        setGeometry(p->rect());
    } else {
        p->removeEventFilter(this);
    }
}

bool CaptionPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (alignClient_ && watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QFrame::eventFilter(watched, event);
}

bool CaptionPanel::paintBevel(QPainter &painter)
{
    // The styles that draw a raised or sunken panel as lines of the light
    // and the dark colour, one line per pixel of width. The style draws
    // them as lines, pixel by pixel; as rectangles one pixel wide the same
    // pixels take a fraction of the time, which the board notices when it
    // paints nine tiles at its return.
    const int lw = lineWidth();
    const QRect r = frameRect();
    const QString styleName = style()->name();
    if (frameShape() != QFrame::Panel || frameShadow() == QFrame::Plain
        || (styleName != QLatin1String("fusion") && styleName != QLatin1String("windows"))
        || devicePixelRatio() != 1.0 || lw < 1 || r.width() <= 2 * lw + 1 || r.height() <= 2 * lw + 1)
        return false;
    const bool sunken = frameShadow() == QFrame::Sunken;
    const QColor light = palette().light().color();
    const QColor dark = palette().dark().color();
    const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const QColor topLeft = sunken ? dark : light;
    const QColor bottomRight = sunken ? light : dark;
    for (int i = 0; i < lw; ++i) {
        painter.fillRect(QRect(x, y + i, w - 1 - i, 1), topLeft);                 // top
        painter.fillRect(QRect(x + i, y + lw - i, 1, h - 1 - lw + i), topLeft);   // left
    }
    for (int i = 0; i < lw; ++i) {
        painter.fillRect(QRect(x + i, y + h - 1 - i, w - i, 1), bottomRight);     // bottom
        painter.fillRect(QRect(x + w - 1 - i, y + i, 1, h - lw - i), bottomRight); // right
    }
    return true;
}

void CaptionPanel::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        if (!paintBevel(painter)) {
            painter.end();
            QFrame::paintEvent(event);
        }
    }
    if (mark_ != Mark::None) {
        // Black inside yellow: seen on any face and any letters' colour.
        QPainter painter(this);
        const int w = markWidth();
        const QRect r = rect();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 210, 0));
        painter.drawRect(QRect(r.x(), r.y(), r.width(), w));
        painter.drawRect(QRect(r.x(), r.bottom() - w + 1, r.width(), w));
        painter.drawRect(QRect(r.x(), r.y(), w, r.height()));
        painter.drawRect(QRect(r.right() - w + 1, r.y(), w, r.height()));
        const int b = std::max(2, w / 3);
        const QRect in = r.adjusted(w, w, -w, -w);
        painter.setBrush(Qt::black);
        painter.drawRect(QRect(in.x(), in.y(), in.width(), b));
        painter.drawRect(QRect(in.x(), in.bottom() - b + 1, in.width(), b));
        painter.drawRect(QRect(in.x(), in.y(), b, in.height()));
        painter.drawRect(QRect(in.right() - b + 1, in.y(), b, in.height()));
    }
    if (caption_.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(fontColour());
    painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

void CaptionPanel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    emit mouseDown(this, event->button());
}

void CaptionPanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is a press like any other.
    mousePressEvent(event);
}
