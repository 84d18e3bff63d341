/*
 * Runs the exercise of finding a tile by ear. The round holds tile numbers, not syllables, so
 * captions and recordings are looked up from the board whenever they are needed. callSought()
 * starts each turn, tilePressed() judges the press, and boardBack() either calls the next syllable
 * or reports the finished round; summaryEnded() then begins another.
 */
#include "board/step_wskazywanie.h"

#include "board/board.h"

QString WskazywanieStep::refusal() const
{
    return board_.voiceOff() ? practice::needsVoiceMessage() : QString();
}

void WskazywanieStep::activate()
{
    round_.clear();
    beginRound();
    callSought();
}

void WskazywanieStep::deactivate()
{
    board_.settle();
    round_.clear();
}

void WskazywanieStep::beginRound()
{
    board_.newRound();
    QList<int> items;
    for (int k = 0; k < 9; ++k) {
        const QString syllable = board_.savedCaption(k);
        // A tile without a caption or a recording cannot be asked for by ear. If only tiles 0 and
        // 4 have both, the round is made of 0 and 4.
        if (!syllable.isEmpty() && !board_.recordingOf(syllable).isEmpty())
            items << k;
    }
    round_.begin(items, board_.random());
}

void WskazywanieStep::playSought()
{
    const int sought = round_.sought();
    // A negative number means nothing is sought, and it must not reach savedCaption().
    if (sought >= 0)
        board_.requestRecording(board_.savedCaption(sought), false);
}

void WskazywanieStep::callSought()
{
    const int sought = round_.sought();
    board_.startCall(sought < 0 ? QString() : board_.recordingOf(board_.savedCaption(sought)));
}

void WskazywanieStep::tilePressed(int k)
{
    switch (round_.press(k)) {
    case practice::Round::Answer::Ignored:
        return;
    case practice::Round::Answer::Found:
        board_.stopCall();
        // The next syllable is not called here but in boardBack(), once the presentation is over.
        board_.present(k);
        return;
    case practice::Round::Answer::Wrong: {
        board_.stopCall();
        // The sought syllable again as the dimming ends.
        const int sought = round_.sought();
        // Tile k is dimmed, but the recording is that of the sought tile.
        board_.dim(k, sought < 0 ? QString() : board_.recordingOf(board_.savedCaption(sought)));
        return;
    }
    }
}

void WskazywanieStep::listen()
{
    // The waiting call is stopped first, so that the syllable does not play a second time after
    // this one.
    board_.stopCall();
    playSought();
}

void WskazywanieStep::boardBack()
{
    if (!round_.over()) {
        callSought();
        return;
    }
    QList<practice::SyllableResult> results;
    for (qsizetype i = 0; i < round_.order().size(); ++i) {
        const int wrong = round_.wrongPresses(i);
        // The order gives tile numbers, turned back into syllables here. This holds only while the
        // tiles are those the round began with, which is why tilesLoaded() starts a new one.
        results.append({board_.savedCaption(round_.order()[i]), wrong == 0, wrong});
    }
    emit board_.roundEnded(title(), results);
    board_.showSummary(practice::summaryTitle(), practice::summaryCount(round_.firstTime(), round_.size()));
}

void WskazywanieStep::summaryEnded()
{
    beginRound();
    callSought();
}

void WskazywanieStep::tilesLoaded()
{
    board_.settle();
    round_.clear();
    beginRound();
}

void WskazywanieStep::dialogClosed()
{
    // Settings confirmed with the voice off: back to the first step.
    if (board_.voiceOff()) {
        board_.Choose(board_.steps().front().get());
        return;
    }
    callSought();
}
