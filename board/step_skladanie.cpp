/*
 * Runs the word-building exercise on the nine tiles: round_ decides what a press means, and board_
 * does the sound, dimming and presenting. beginRound() fills the round from offered_, callSought()
 * plays the word, and tilePressed() passes on each press. When the board returns, boardBack()
 * calls the sought word again or, with the round over, shows the summary, after which
 * summaryEnded() starts the next round. offered_ must be read before beginRound(), which only
 * filters it.
 */
#include "board/step_skladanie.h"

#include "board/caption_panel.h"
#include "board/colour.h"
#include "board/board.h"
#include "board/upper_polish.h"

#include <QAccessible>
#include <QFileInfo>
#include <QLabel>

namespace {

// A tile that is part of the word built so far.
const QColor MarkedFace(186, 224, 170);

} // namespace

SkladanieStep::SkladanieStep(Board &board) : Step(board) {}

QString SkladanieStep::refusal() const
{
    // The voice is checked first, so with it off the folder is not read at all.
    if (board_.voiceOff())
        return practice::wordsNeedVoiceMessage();
    return unavailable();
}

QString SkladanieStep::unavailable() const
{
    // Reads the folder afresh instead of using offered_, which is filled only by activate() and
    // tilesLoaded().
    return readOffered().isEmpty() ? practice::noWordsDescription() : QString();
}

void SkladanieStep::activate()
{
    round_.clear();
    offered_ = readOffered();
    beginRound();
    callSought();
}

void SkladanieStep::deactivate()
{
    board_.settle();
    clearMarks();
    // The round is emptied before showBuilt(), which takes its text from the round and hides the
    // label when there is none.
    round_.clear();
    showBuilt();
}

QList<words::Word> SkladanieStep::readOffered() const
{
    const QString setFolder = board_.settings().syllableDir;
    if (setFolder.isEmpty())
        return {};
    std::array<QString, 9> tiles;
    // Index k is the tile's number, 0 to 8.
    for (int k = 0; k < 9; ++k)
        tiles[std::size_t(k)] = board_.savedCaption(k);
    return words::offeredWords(words::readWords(setFolder), tiles);
}

QString SkladanieStep::recordingOf(const words::Word &word) const
{
    const QString path = words::recordingPath(board_.settings().syllableDir, word);
    return QFileInfo(path).isFile() ? path : QString();
}

void SkladanieStep::beginRound()
{
    clearMarks();
    board_.newRound();
    // Only the words whose recording is there to be heard.
    QList<words::Word> playable;
    // The files are looked up anew for each round, so a recording added or removed since offered_
    // was read counts from the next round on.
    for (const words::Word &w : std::as_const(offered_)) {
        if (!recordingOf(w).isEmpty())
            playable.append(w);
    }
    round_.begin(playable, board_.random());
    showBuilt();
}

QString SkladanieStep::soughtRecording() const
{
    const words::Word *word = round_.sought();
    return word ? recordingOf(*word) : QString();
}

void SkladanieStep::playSought()
{
    board_.playRecording(soughtRecording(), false);
}

void SkladanieStep::callSought()
{
    board_.startCall(soughtRecording());
}

void SkladanieStep::tilePressed(int k)
{
    // The text and recording are taken before press(), which can move the round on: the Whole case
    // still needs the word just finished.
    const words::Word *word = round_.sought();
    const QString recording = word ? recordingOf(*word) : QString();
    const QString text = word ? word->text : QString();
    // The round is given the caption, not the tile number, so two tiles with the same syllable are
    // equal to it.
    switch (round_.press(board_.savedCaption(k))) {
    case practice::WordRound::Answer::Ignored:
        return;
    case practice::WordRound::Answer::Wrong:
        board_.stopCall();
        // The word again as the dimming ends.
        board_.dim(k, recording);
        return;
    case practice::WordRound::Answer::Built:
        board_.stopCall();
        mark(k);
        showBuilt();
        return;
    case practice::WordRound::Answer::Whole:
        board_.stopCall();
        // The marks go before the whole word is presented, so the tiles have their own faces when
        // the board returns.
        clearMarks();
        showBuilt();
        board_.presentText(text, recording);
        return;
    }
}

void SkladanieStep::listen()
{
    board_.stopCall();
    playSought();
}

void SkladanieStep::boardBack()
{
    if (!round_.over()) {
        callSought();
        return;
    }
    // Each word of the round, as the record keeps it.
    QList<practice::SyllableResult> results;
    const QList<QString> words = round_.order();
    for (qsizetype i = 0; i < words.size(); ++i) {
        const int wrong = round_.wrongPresses(i);
        // A word with no wrong press is recorded as right the first time, with 0; one with two
        // wrong presses gets false and 2.
        results.append({words[i], wrong == 0, wrong});
    }
    emit board_.roundEnded(title(), results);
    board_.showSummary(practice::summaryTitle(), practice::summaryCount(round_.firstTime(), round_.size()));
}

void SkladanieStep::summaryEnded()
{
    beginRound();
    callSought();
}

void SkladanieStep::tilesLoaded()
{
    // Whatever the board still has in progress belongs to the old tiles, so it is settled before
    // the round is replaced.
    board_.settle();
    round_.clear();
    offered_ = readOffered();
    if (offered_.isEmpty()) {
        // A set without words for these tiles: nothing to build.
        clearMarks();
        showBuilt();
        board_.Choose(board_.steps().front().get());
        return;
    }
    // The new round is only prepared here; unlike activate(), this does not call the word.
    beginRound();
}

void SkladanieStep::dialogClosed()
{
    if (board_.voiceOff()) {
        board_.Choose(board_.steps().front().get());
        return;
    }
    callSought();
}

void SkladanieStep::mark(int k)
{
    CaptionPanel *t = board_.tile(k);
    // The face is saved only on the first mark. In a word that uses one tile twice, the second
    // press finds the tile already in MarkedFace, and saving that would lose its own face.
    if (!marked_[std::size_t(k)]) {
        marked_[std::size_t(k)] = true;
        markedFace_[std::size_t(k)] = t->face();
    }
    t->setFace(MarkedFace);
}

void SkladanieStep::clearMarks()
{
    for (int k = 0; k < 9; ++k) {
        // The exchange drops the mark as it tests it, so a tile is restored once and calling this
        // with no marks does nothing.
        if (std::exchange(marked_[std::size_t(k)], false))
            board_.tile(k)->setFace(markedFace_[std::size_t(k)]);
    }
}

void SkladanieStep::showBuilt()
{
    QWidget *area = board_.tile(0)->parentWidget();
    // The label is made on first use as a child of the tiles' parent, which then owns it.
    if (!built_) {
        built_ = new QLabel(area);
        built_->setObjectName(QStringLiteral("LZlozone"));
        built_->setAlignment(Qt::AlignCenter);
        built_->setAutoFillBackground(true);
        built_->setFrameShape(QFrame::Box);
        built_->setLineWidth(2);
        built_->setMargin(6);
        built_->hide();
    }
    const QString text = round_.built();
    // Only the shown text changes case; the round keeps its own, so caseSwitched() can simply call
    // this again.
    const QString shown = board_.TilesUpper ? UpperPolish(text) : text;
    built_->setAccessibleName(QStringLiteral("Złożone: %1").arg(shown));
    if (text.isEmpty()) {
        built_->hide();
        return;
    }
    // In the presentation's letters, as large as a tile's.
    QFont f = board_.tile(0)->font();
    f.setBold(true);
    built_->setFont(f);
    QPalette p = built_->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, colourFromBgr(board_.SyllableColour));
    built_->setPalette(p);
    built_->setText(shown);
    built_->adjustSize();
    const QRect r = area->rect();
    // The size must be settled by adjustSize() first, as the place depends on it. In an area of
    // 1000 by 500 a label of 200 by 60 goes to x = 499 - 100 = 399 and y = 499 - 60 - 10 = 429.
    built_->move(r.center().x() - built_->width() / 2, r.bottom() - built_->height() - r.height() / 50);
    built_->show();
    built_->raise();
    QAccessibleEvent changed(built_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}
