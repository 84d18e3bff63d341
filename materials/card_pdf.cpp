#include "materials/card_pdf.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QSaveFile>

namespace cards {

namespace {

// Device units of the writer: 720 to the inch, a tenth of a point.
constexpr int Resolution = 720;

double px(double mm)
{
    return mm / 25.4 * Resolution;
}

QRectF toDevice(const QRectF &mm)
{
    return QRectF(px(mm.left()), px(mm.top()), px(mm.width()), px(mm.height()));
}

// The one letter size of a page: the largest at which every syllable of
// it fits its square, so that the same letter looks the same on every
// card. Measured by the line's advance and the font's ascent and descent.
int pageSize(const QPaintDevice *device, const Page &page, const QString &family)
{
    QFont font(family);
    font.setPixelSize(1000);
    const QFontMetricsF metrics(font, device);
    double scale = 0;
    for (qsizetype i = 0; i < page.squares.size() && i < page.rects.size(); ++i) {
        if (page.squares[i].isEmpty())
            continue;
        const double s = fitScale(metrics.horizontalAdvance(page.squares[i]), metrics.ascent() + metrics.descent(),
                                  toDevice(page.rects[i]));
        scale = scale == 0 ? s : std::min(scale, s);
    }
    return std::max(1, int(1000 * scale));
}

// The syllable centred on the box: its advance across, its line (ascent
// and descent) down, so that the baselines of a row line up.
void drawCentred(QPainter &painter, const QString &text, const QRectF &box, const QFont &font)
{
    if (text.isEmpty())
        return;
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const double width = metrics.horizontalAdvance(text);
    const QPointF origin(box.center().x() - width / 2,
                         box.center().y() + (metrics.ascent() - metrics.descent()) / 2);
    painter.drawText(origin, text);
}

} // namespace

RandomSource systemRandom()
{
    return [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); };
}

bool writeCardsPdf(const QString &path, const QStringList &syllables, const QString &fontFamily,
                   const RandomSource &random, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (syllables.isEmpty())
        return fail(QStringLiteral("Zestaw nie ma sylab do wydrukowania."));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Nie można zapisać pliku „%1”.").arg(QFileInfo(path).fileName()));

    {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(Resolution);
        writer.setCreator(QStringLiteral("Kirela"));
        writer.setTitle(QStringLiteral("Karty sylab"));
        QPainter painter(&writer);
        if (!painter.isActive())
            return fail(QStringLiteral("Nie można zapisać pliku „%1”.").arg(QFileInfo(path).fileName()));

        const QList<Page> pages = printPages(syllables, random);
        for (qsizetype p = 0; p < pages.size(); ++p) {
            const Page &page = pages[p];
            if (p > 0)
                writer.newPage();
            QFont titleFont(fontFamily);
            titleFont.setPixelSize(int(px(5)));
            painter.setFont(titleFont);
            painter.setPen(Qt::black);
            painter.drawText(toDevice(QRectF(MarginMm, MarginMm, PageWidthMm - 2 * MarginMm, TitleMm)),
                             Qt::AlignLeft | Qt::AlignTop, page.title);

            // Cards are cut along dashes; a board is one sheet with a frame.
            QPen lines(Qt::black);
            if (page.kind == PageKind::Board) {
                lines.setWidthF(px(0.8));
            } else {
                lines.setWidthF(px(0.3));
                lines.setStyle(Qt::DashLine);
            }
            QFont syllableFont(fontFamily);
            syllableFont.setPixelSize(pageSize(&writer, page, fontFamily));
            for (qsizetype i = 0; i < page.rects.size(); ++i) {
                const QRectF box = toDevice(page.rects[i]);
                painter.setPen(lines);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(box);
                painter.setPen(Qt::black);
                drawCentred(painter, page.squares.value(i), box, syllableFont);
            }
        }
        if (!painter.end())
            return fail(QStringLiteral("Nie można zapisać pliku „%1”.").arg(QFileInfo(path).fileName()));
    }
    if (!file.commit())
        return fail(QStringLiteral("Nie można zapisać pliku „%1”.").arg(QFileInfo(path).fileName()));
    return true;
}

} // namespace cards
