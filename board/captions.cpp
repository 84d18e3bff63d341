// Tile captions: loading them from the folder's file list, and switching the
// board or the presented syllable between the written form and upper case.

#include "app/shared_state.h"
#include "app/u_operacje.h"
#include "board/practice_ui.h"
#include "board/upper_polish.h"
#include "settings/u_parametry.h"

namespace {

// The part of a file name before its first full stop; a name without one
// gives the empty syllable.
QString syllableOf(const QString &item)
{
    const qsizetype dot = item.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : item.left(dot);
}

} // namespace

void TFOperacje::WczytajKafelki()
{
    const auto board = tiles();
    for (CaptionPanel *tile : board)
        tile->setCaption(QString());

    const FileListBox *list = FParametry ? FParametry->FileListBox1 : nullptr;
    if (list) {
        const QStringList items = list->first(int(board.size()));
        for (qsizetype pos = 0; pos < items.size(); ++pos) {
            const QString syllable = syllableOf(items.at(pos));
            if (pos < qsizetype(board.size()))
                board[pos]->setCaption(syllable);
        }
    }

    for (std::size_t k = 0; k < board.size(); ++k)
        Shared.SavedCaptions[k] = board[k]->caption();
    if (Cwiczenie)
        Cwiczenie->TilesLoaded();
}

void TFOperacje::UpperCaseTiles()
{
    for (CaptionPanel *tile : tiles())
        tile->setCaption(UpperPolish(tile->caption()));
}

void TFOperacje::RestoreTileCaptions()
{
    const auto board = tiles();
    for (std::size_t k = 0; k < board.size(); ++k)
        board[k]->setCaption(Shared.SavedCaptions[k]);
}

void TFOperacje::FormKeyPress(QObject *, QChar key)
{
    if (key != QLatin1Char(' '))
        return;

    // A control's own visibility, as the presentation sets it; the window
    // around it need not be on the screen.
    if (!P1->isHidden()) {
        Shared.TilesUpper = Shared.TilesUpper ? 0 : 1;
        if (Shared.TilesUpper == 1)
            UpperCaseTiles();
        else
            RestoreTileCaptions();
    }

    if (!PFull->isHidden()) {
        Shared.PresentUpper = Shared.PresentUpper ? 0 : 1;
        if (Shared.PresentUpper == 1) {
            PFull->setCaption(UpperPolish(PFull->caption()));
        } else {
            const auto board = tiles();
            for (std::size_t k = 0; k < board.size(); ++k) {
                if (board[k] == Shared.PresentedTile) {
                    PFull->setCaption(Shared.SavedCaptions[k]);
                    break;
                }
            }
        }
    }
}
