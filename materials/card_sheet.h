#pragma once
// The printed cards of a set: which syllables go on which page, where the
// nine cards of a page lie, how large a syllable may be drawn on its card,
// and the "loteryjka" boards. Plain arithmetic in millimetres; the painting
// is done elsewhere.

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>

namespace cards {

// A4 portrait, in millimetres.
inline constexpr double PageWidthMm = 210.0;
inline constexpr double PageHeightMm = 297.0;
// The blank border round the grid of cards.
inline constexpr double MarginMm = 12.0;
// Room above the grid for a page's title.
inline constexpr double TitleMm = 10.0;
// Cards on a page: three by three.
inline constexpr int Columns = 3;
inline constexpr int Rows = 3;
inline constexpr int PerPage = Columns * Rows;
// How many "loteryjka" boards are printed.
inline constexpr int BoardCount = 6;
// The share of a card's width and height a syllable may fill.
inline constexpr double TextShare = 0.8;

// The area of the grid on the page (below the title).
QRectF gridRect();
// Card number `index` (0..8, row by row) on the page.
QRectF cardRect(int index);
// The x positions of the vertical cut lines (the grid's left edge, the two
// inner lines, its right edge), and the y positions of the horizontal ones.
QList<double> cutLinesX();
QList<double> cutLinesY();
// Calling card number `index`: a third of a card's height, in the grid's
// top part, so that they are told apart from the cards at the table.
QRectF callingCardRect(int index);

// The scale to apply to a text that measures `textWidth` by `textHeight`
// at some size so that it fills as much of `box` as TextShare allows,
// keeping its proportions. Zero for an empty text.
double fitScale(double textWidth, double textHeight, const QRectF &box);

// What goes on one page.
enum class PageKind { Cards, UpperCards, Board, CallingCards };
struct Page {
    PageKind kind;
    QString title;
    // Nine texts, row by row; an empty text is a blank square.
    QStringList squares;
    // Where each square lies on the page, in millimetres.
    QList<QRectF> rects;
};

// Picks a whole number from 0 to bound - 1; the boards' shuffles draw from
// it, so that a test can give it a fixed sequence.
using RandomSource = std::function<int(int bound)>;

// The six boards: each puts the syllables (at most nine) and a blank for
// each square they leave on the 3 × 3 grid in an order of its own, no two
// boards alike.
QList<QStringList> lotteryBoards(const QStringList &syllables, const RandomSource &random);

// Every page of the print, in order: the cards in the written form, the
// same in upper case (UpperPolish), the six boards, and the calling cards.
// The cards take nine syllables a page; at most nine syllables are used,
// as on the board.
QList<Page> printPages(const QStringList &syllables, const RandomSource &random);

// The syllables of a folder as its board shows them: its first nine
// recordings in list order, each name up to its first full stop. Empty, with
// `problem` set to the folder's own message, when the folder has no
// recordings or a name its check refuses.
QStringList folderSyllables(const QString &folderText, QString *problem = nullptr);

} // namespace cards
