/*
 * Turns a folder's recording names into at most nine syllables, and those into nine pages of texts
 * paired with rectangles. folderSyllables yields a list that printPages can take; printPages gets
 * its boards from lotteryBoards and its rectangles from cardRect and callingCardRect, which both
 * divide gridRect. Nothing is kept between calls, and chance enters only through the RandomSource
 * passed in.
 */
#include "materials/card_sheet.h"

#include "board/upper_polish.h"
#include "folder/scan.h"

#include <algorithm>

namespace cards {

QRectF gridRect()
{
    return QRectF(MarginMm, MarginMm + TitleMm, PageWidthMm - 2 * MarginMm,
                  PageHeightMm - 2 * MarginMm - TitleMm);
}

// Index 5 is column 2, row 1: with cards of 62 by about 87.7 mm, its top left corner lies at (136,
// 109.7).
QRectF cardRect(int index)
{
    const QRectF grid = gridRect();
    const double w = grid.width() / Columns;
    const double h = grid.height() / Rows;
    return QRectF(grid.left() + (index % Columns) * w, grid.top() + (index / Columns) * h, w, h);
}

QRectF callingCardRect(int index)
{
    const QRectF grid = gridRect();
    const double w = grid.width() / Columns;
    // Half a card's height, about 43.8 mm, so the three rows end halfway down the grid.
    const double h = grid.height() / Rows / 2;
    return QRectF(grid.left() + (index % Columns) * w, grid.top() + (index / Columns) * h, w, h);
}

QList<double> cutLinesX()
{
    const QRectF grid = gridRect();
    QList<double> xs;
    for (int i = 0; i <= Columns; ++i)
        xs << grid.left() + i * grid.width() / Columns;
    return xs;
}

QList<double> cutLinesY()
{
    const QRectF grid = gridRect();
    QList<double> ys;
    for (int i = 0; i <= Rows; ++i)
        ys << grid.top() + i * grid.height() / Rows;
    return ys;
}

double fitScale(double textWidth, double textHeight, const QRectF &box)
{
    if (textWidth <= 0 || textHeight <= 0)
        return 0;
    // The tighter side decides: a text of 100 by 50 in a box of 62 by 87.7 gets 0.496 from its
    // width, not 1.4 from its height.
    return std::min(box.width() * TextShare / textWidth, box.height() * TextShare / textHeight);
}

QList<QStringList> lotteryBoards(const QStringList &syllables, const RandomSource &random)
{
    QStringList squares = syllables.mid(0, PerPage);
    while (squares.size() < PerPage)
        squares << QString();
    QList<QStringList> boards;
    // Even a single syllable has nine places, more than the six boards need;
    // the bound only keeps a poor source from looping for ever.
    for (int attempt = 0; boards.size() < BoardCount && attempt < 1000; ++attempt) {
        QStringList board = squares;
        for (int i = PerPage - 1; i > 0; --i) {
            // A Fisher–Yates step: place i swaps with itself or an earlier one. The clamp keeps j
            // inside the list even when the source returns a number out of range.
            const int j = std::clamp(random(i + 1), 0, i);
            board.swapItemsAt(i, j);
        }
        // A repeated board is dropped and shuffled anew, except on the last attempt. With no
        // syllables every shuffle is equal: attempt 0 adds one board, attempt 999 a second, and
        // the loop below supplies the other four.
        if (!boards.contains(board) || attempt >= 999)
            boards << board;
    }
    while (boards.size() < BoardCount)
        boards << squares;
    return boards;
}

QList<Page> printPages(const QStringList &syllables, const RandomSource &random)
{
    QStringList written = syllables.mid(0, PerPage);
    QStringList upper;
    for (const QString &s : std::as_const(written))
        upper << UpperPolish(s);
    const auto padded = [](QStringList texts) {
        while (texts.size() < PerPage)
            texts << QString();
        return texts;
    };
    QList<QRectF> grid, calling;
    for (int i = 0; i < PerPage; ++i) {
        grid << cardRect(i);
        calling << callingCardRect(i);
    }
    QList<Page> pages;
    pages << Page{PageKind::Cards, QStringLiteral("Karty"), padded(written), grid};
    pages << Page{PageKind::UpperCards, QStringLiteral("Karty – wielkie litery"), padded(upper), grid};
    const QList<QStringList> boards = lotteryBoards(written, random);
    for (qsizetype i = 0; i < boards.size(); ++i)
        pages << Page{PageKind::Board, QStringLiteral("Loteryjka %1").arg(i + 1), boards[i], grid};
    pages << Page{PageKind::CallingCards, QStringLiteral("Karty do losowania"), padded(written),
                  calling};
    return pages;
}

QStringList folderSyllables(const QString &folderText, QString *problem)
{
    QStringList notUtf8;
    const folder::Recordings names = folder::readRecordings(folderText, &notUtf8);
    QString why;
    if (names.isEmpty()) {
        why = folder::noRecordingsMessage();
    } else if (const folder::NameCheck check = folder::checkNames(names, notUtf8); !check.pass) {
        why = folder::offenceMessage(check.kind, check.name);
    }
    if (problem)
        *problem = why;
    if (!why.isEmpty())
        return {};
    QStringList syllables;
    // first() needs at least nine names, so this relies on checkNames passing no shorter list.
    // "ma.2.wav" gives "ma"; without a full stop indexOf is -1 and left() keeps the whole name.
    for (const QString &name : names.first(PerPage))
        syllables << name.left(name.indexOf(QLatin1Char('.')));
    return syllables;
}

} // namespace cards
