/*
 * Turns keys typed in the main window into presses on the board, through the frame moved by the
 * arrows or through the switch scan. An application-wide event filter asks handles() whether a key
 * belongs here; if so, its ShortcutOverride is accepted and the KeyPress that follows goes to
 * act(). The board's phase signal starts, parks or locks the scan, and the scan's own signals come
 * back as tile marks and presses. Frame and scan share the one mark a tile has, so each clears
 * just its own kind.
 */
#include "app/board_input.h"

#include "app/adjust_board.h"
#include "app/child_lock.h"
#include "app/u_operacje.h"
#include "board/board.h"
#include "settings/u_dostosowanie.h"

#include <QAction>
#include <QApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace {

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// Shift is not excluded, so "w" and "W" both count, while Ctrl+W and Alt+W are left to whoever
// else wants them.
bool isCaseKey(const QKeyEvent *key)
{
    return key->key() == Qt::Key_W && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool touchScreenPresent()
{
    for (const QInputDevice *device : QInputDevice::devices()) {
        if (device->type() == QInputDevice::DeviceType::TouchScreen)
            return true;
    }
    return false;
}

// Once the tile's first frame is out, looks the presentation's font up: on
// a touch screen no pointer comes over a tile before the finger presses it.
class AfterFirstPaint : public QObject {
public:
    // The watched widget is also the parent, so this object goes away with it even if no paint
    // ever comes.
    AfterFirstPaint(QWidget *watched, CaptionPanel *panel) : QObject(watched), panel_(panel)
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // Taking the filter off first makes this happen once. The font is looked up through
            // the event queue, after this paint has been delivered, and the object is deleted
            // later because it is still inside its own filter.
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(panel_, &CaptionPanel::loadFontAhead, Qt::QueuedConnection);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CaptionPanel *panel_;
};

} // namespace

BoardInput::BoardInput(TFOperacje *window) : QObject(window), w_(window), scan_(new scan::SwitchScan(this))
{
    setObjectName(QStringLiteral("WejscieTablicy"));

    QMenu *menu = w_->MenuCwiczenie;
    menu->addSeparator();
    WielkieLitery = menu->addAction(QStringLiteral("Wielkie litery\tW"));
    WielkieLitery->setObjectName(QStringLiteral("WielkieLitery"));
    WielkieLitery->setCheckable(true);
    Dostosowanie = menu->addAction(QStringLiteral("Dostosowanie…"));
    Dostosowanie->setObjectName(QStringLiteral("Dostosowanie"));
    TrybDziecka = menu->addAction(QStringLiteral("Tryb dziecka"));
    TrybDziecka->setObjectName(QStringLiteral("TrybDziecka"));
    // The check follows the tiles, also when SPACE or W switched them.
    connect(WielkieLitery, &QAction::triggered, this, [this] {
        // A checkable action flips its check before it emits triggered, so the check is set again
        // below from the case the tiles really have.
        switchCase();
        WielkieLitery->setChecked(w_->board()->TilesUpper == 1);
    });
    connect(Dostosowanie, &QAction::triggered, this, &BoardInput::DostosowanieClick);
    connect(TrybDziecka, &QAction::triggered, this, [this] {
        if (ChildLock *lock = ChildLock::of(w_))
            lock->lock();
    });

    Board *board = w_->board();
    connect(board, &Board::phaseChanged, this, &BoardInput::phaseChanged);
    connect(scan_, &scan::SwitchScan::highlightChanged, this, &BoardInput::showHighlight);
    connect(scan_, &scan::SwitchScan::tileChosen, this,
            [board](int k) { board->P1MouseDown(board->tile(k), Qt::LeftButton); });
    // The presented syllable and the summary are left through different handlers, so the phase
    // picks one; in any other phase the choice is dropped.
    connect(scan_, &scan::SwitchScan::returnChosen, this, [board] {
        if (board->phase() == Board::Phase::Open)
            board->PFullMouseDown(nullptr, Qt::LeftButton);
        else if (board->phase() == Board::Phase::Summary)
            board->PBrawoMouseDown();
    });
    // Keys meant for any widget of the window, before its shortcuts.
    qApp->installEventFilter(this);
}

// Finds the object by the name set in the constructor, among the window's direct children. The two
// names must stay equal, and the result is null for a window that has no such child.
BoardInput *BoardInput::of(const TFOperacje *window)
{
    return window->findChild<BoardInput *>(QStringLiteral("WejscieTablicy"), Qt::FindDirectChildrenOnly);
}

void BoardInput::apply(const BoardAdjustments &value)
{
    scan_->setIntervalMs(value.scanMs);
    // Once the scan is on, handles() takes neither arrows nor Escape, so a frame left showing
    // could not be removed by key. It is hidden, and its mark cleared, before the mode changes.
    if (value.switches != scan::Mode::Off) {
        frame_.hide();
        showFrame();
    }
    // Read before setMode() overwrites it: the scan is started here just when it goes from off to
    // on with the tiles showing. A window not yet visible gets its start from windowShown()
    // instead.
    const bool wasOff = scan_->mode() == scan::Mode::Off;
    scan_->setMode(value.switches);
    if (wasOff && value.switches != scan::Mode::Off && w_->isVisible()
        && w_->board()->phase() == Board::Phase::Tiles)
        tilesLoaded();
}

void BoardInput::windowShown()
{
    if (touchScreenPresent())
        new AfterFirstPaint(w_->P9, w_->PFull);
    tilesLoaded();
}

void BoardInput::tilesLoaded()
{
    Board *board = w_->board();
    std::array<bool, 9> filled{};
    // Tiles with an empty caption are reported as not filled, and the scan is told so before it
    // starts.
    for (int k = 0; k < 9; ++k)
        filled[std::size_t(k)] = !board->savedCaption(k).isEmpty();
    scan_->setFilled(filled);
    if (board->phase() == Board::Phase::Tiles)
        scan_->start();
    WielkieLitery->setChecked(board->TilesUpper == 1);
}

void BoardInput::phaseChanged()
{
    // There is no default branch: a new phase needs its own case here, or the scan stays in the
    // state the previous phase gave it.
    switch (w_->board()->phase()) {
    case Board::Phase::Tiles:
        tilesLoaded();
        break;
    case Board::Phase::Open:
    case Board::Phase::Summary:
        scan_->awaitReturn();
        break;
    case Board::Phase::Locked:
    case Board::Phase::ReplayLock:
    case Board::Phase::Dimmed:
        scan_->lock();
        break;
    }
}

void BoardInput::showFrame()
{
    // At most one tile matches the framed number. The others lose a Focused mark but keep a
    // Selected one, which belongs to the scan.
    const int framed = frame_.tile();
    for (int k = 0; k < 9; ++k) {
        CaptionPanel *t = w_->board()->tile(k);
        if (k == framed)
            t->setMark(CaptionPanel::Mark::Focused);
        else if (t->mark() == CaptionPanel::Mark::Focused)
            t->setMark(CaptionPanel::Mark::None);
    }
}

void BoardInput::showHighlight()
{
    // Several tiles can be lit at once, such as a whole row, so each is looked up in the list. A
    // Focused mark on an unlit tile is left alone.
    const QList<int> lit = scan_->highlighted();
    for (int k = 0; k < 9; ++k) {
        CaptionPanel *t = w_->board()->tile(k);
        if (lit.contains(k))
            t->setMark(CaptionPanel::Mark::Selected);
        else if (t->mark() == CaptionPanel::Mark::Selected)
            t->setMark(CaptionPanel::Mark::None);
    }
}

void BoardInput::switchCase()
{
    // The case is switched by handing the board a typed space, so the board's own rules for that
    // key apply. Callers read TilesUpper afterwards instead of assuming that it changed.
    w_->board()->FormKeyPress(w_, QLatin1Char(' '));
}

void BoardInput::WielkieLiteryClick()
{
    WielkieLitery->trigger();
}

void BoardInput::DostosowanieClick()
{
    Board *board = w_->board();
    const BoardAdjustments chosen = TFDostosowanie::edit(w_, board->adjustments());
    // The board is told of the closing whatever was chosen, and before new values go in. An
    // unchanged result leaves the timers, the scan and the lock as they are.
    board->DialogClosed();
    if (!(chosen == board->adjustments()))
        adjustBoard(w_, chosen);
}

// Has to stay in step with act(): a key answered with true here is kept from shortcuts and from
// the focused widget, even when act() then does nothing with it.
bool BoardInput::handles(const QKeyEvent *key) const
{
    const Board *board = w_->board();
    const Board::Phase phase = board->phase();
    if (scan_->mode() != scan::Mode::Off) {
        // Both switches and the case key, whatever the phase: a press the
        // scan does not take now is still no letter case nor "Posłuchaj".
        return key->key() == Qt::Key_Space || isEnter(key->key()) || isCaseKey(key);
    }
    if (isCaseKey(key))
        return true;
    if (isArrow(key->key()))
        return phase == Board::Phase::Tiles;
    if (key->key() == Qt::Key_Escape)
        return frame_.shown();
    if (isEnter(key->key())) {
        // With the menu bar hidden (the child lock) its "Posłuchaj" takes
        // no key: Enter is given to it here.
        const bool listensHere = phase == Board::Phase::Tiles && board->step()->listens()
                                 && !w_->menuBar()->isVisible();
        // With the tiles showing, no frame and a visible menu bar this gives false, and Enter goes
        // on to the menu's shortcut. With the bar hidden on a listening step it gives true. In the
        // locked and dimmed phases Enter is not taken.
        return (phase == Board::Phase::Tiles && (frame_.shown() || listensHere))
               || phase == Board::Phase::Open || phase == Board::Phase::Summary;
    }
    return false;
}

void BoardInput::act(const QKeyEvent *key)
{
    Board *board = w_->board();
    // Tested before the scan, so that W switches the case in scan mode too and is not counted as a
    // press of the choosing switch.
    if (isCaseKey(key)) {
        if (key->isAutoRepeat())
            return;
        switchCase();
        WielkieLitery->setChecked(board->TilesUpper == 1);
        return;
    }
    if (scan_->mode() != scan::Mode::Off) {
        // After the case key only Space and the Enter keys can get here in scan mode. A held key
        // counts as one press, and the press carries the event's own time, not the time of
        // handling.
        if (!key->isAutoRepeat())
            scan_->press(key->key() == Qt::Key_Space ? scan::SwitchScan::Switch::Move
                                                     : scan::SwitchScan::Switch::Choose,
                         qint64(key->timestamp()));
        return;
    }
    switch (key->key()) {
    case Qt::Key_Left:
        frame_.arrow(KeyFrame::Arrow::Left);
        break;
    case Qt::Key_Right:
        frame_.arrow(KeyFrame::Arrow::Right);
        break;
    case Qt::Key_Up:
        frame_.arrow(KeyFrame::Arrow::Up);
        break;
    case Qt::Key_Down:
        frame_.arrow(KeyFrame::Arrow::Down);
        break;
    case Qt::Key_Escape:
        frame_.hide();
        break;
    default:
        // Only the Enter keys get this far. On the tiles a missing frame means the listening case,
        // since handles() lets Enter through there for no other reason. No key in this branch
        // moves the frame, so it returns without redrawing it.
        if (key->isAutoRepeat())
            return;
        if (board->phase() == Board::Phase::Tiles && !frame_.shown())
            board->PosluchajClick();
        else if (board->phase() == Board::Phase::Tiles)
            board->P1MouseDown(board->tile(frame_.tile()), Qt::LeftButton);
        else if (board->phase() == Board::Phase::Open)
            board->PFullMouseDown(nullptr, Qt::LeftButton);
        else if (board->phase() == Board::Phase::Summary)
            board->PBrawoMouseDown();
        return;
    }
    showFrame();
}

bool BoardInput::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // A modal window over the board (the settings, "Dostosowanie…"): the
    // scan rests under it and starts again at row 1 when it closes.
    if (watched == w_ && type == QEvent::WindowBlocked) {
        scan_->lock();
        return QObject::eventFilter(watched, event);
    }
    if (watched == w_ && type == QEvent::WindowUnblocked) {
        if (w_->board()->phase() == Board::Phase::Tiles)
            tilesLoaded();
        return QObject::eventFilter(watched, event);
    }
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // Qt delivers a key to the native window object before the widget, and this filter sees both.
    // The cast drops the first, so one press is not acted on twice.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != w_ || QApplication::activeModalWidget())
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (!handles(key)) {
        // SPACE is the board's own: once it has switched the case, the
        // check of "Wielkie litery" follows.
        if (type == QEvent::KeyPress && key->key() == Qt::Key_Space)
            QMetaObject::invokeMethod(this, [this] {
                // Queued because this filter runs before the board has seen the key: read at once,
                // TilesUpper would still hold the old case.
                WielkieLitery->setChecked(w_->board()->TilesUpper == 1);
            }, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
    // Taken before a shortcut sees it ("Posłuchaj" is on Enter), then done
    // when it arrives as a press.
    event->accept();
    // The override merely reserves the key; acting on it as well would do everything twice.
    // Returning true then keeps the press from the focused widget.
    if (type == QEvent::KeyPress)
        act(key);
    return true;
}
