#include "board/summary_panel.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {

// `font` no larger than `pixels` and small enough for `text` to take at most
// `width` pixels.
QFont fitted(QFont font, const QString &text, int pixels, int width)
{
    font.setPixelSize(qMax(1, pixels));
    const int wide = QFontMetrics(font).horizontalAdvance(text);
    if (wide > width && wide > 0)
        font.setPixelSize(qMax(1, pixels * width / wide));
    return font;
}

} // namespace

SummaryPanel::SummaryPanel(QWidget *parent) : QLabel(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void SummaryPanel::setLines(const QString &title, const QString &line)
{
    title_ = title;
    line_ = line;
    // The label's own text is what assistive technology reads; the panel
    // paints the two lines itself.
    const QString both = title + QLatin1Char(' ') + line;
    setText(both);
    setAccessibleName(both);
    update();
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void SummaryPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect();
    const int width = area.width() * 9 / 10;
    const int pixels = QFontInfo(font()).pixelSize();
    const QFont big = fitted(font(), title_, pixels, width);
    const QFont small = fitted(font(), line_, qMax(1, pixels / 3), width);
    const int bigHeight = QFontMetrics(big).height();
    const int smallHeight = QFontMetrics(small).height();
    const int top = area.top() + (area.height() - bigHeight - smallHeight) / 2;

    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(big);
    painter.drawText(QRect(area.left(), top, area.width(), bigHeight), Qt::AlignCenter, title_);
    painter.setFont(small);
    painter.drawText(QRect(area.left(), top + bigHeight, area.width(), smallHeight), Qt::AlignCenter,
                     line_);
}

void SummaryPanel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (onPress_) {
        // The handler may hide the panel and change its handler: call a copy.
        const std::function<void()> handler = onPress_;
        handler();
    }
}

void SummaryPanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}
