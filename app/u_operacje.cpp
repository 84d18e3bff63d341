#include "app/u_operacje.h"

#include "about/u_oprogramie.h"
#include "app/menu_items.h"
#include "app/pixel_font.h"
#include "app/default_folder.h"
#include "app/sets_menu.h"
#include "app/practice_menu.h"
#include "app/window_guard.h"
#include "materials/materials_menu.h"
#include "board/board.h"
#include "board/layout.h"
#include "recorder/u_nagrywanie.h"
#include "settings/u_parametry.h"
#include "ui_u_operacje.h"

#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <utility>

TFOperacje *FOperacje = nullptr;

namespace {

// Gives a button its symbol when it first shows (the picture is read then,
// not while the program starts) and keeps the symbol at three fifths of the
// button's height, whatever size the layout gives the button.
class IconFitter : public QObject {
public:
    IconFitter(QPushButton *button, QString symbol) : QObject(button), symbol_(std::move(symbol)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *button = static_cast<QPushButton *>(watched);
        if (event->type() == QEvent::Show && button->icon().isNull()) {
            button->setIcon(QIcon(symbol_));
        } else if (event->type() == QEvent::Resize) {
            const int side = button->height() * 3 / 5;
            button->setIconSize(QSize(side, side));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString symbol_;
};

} // namespace

TFOperacje::TFOperacje(QWidget *parent) : QMainWindow(parent), ui(new Ui::TFOperacje)
{
    // The global reference is set before the window's own creation code.
    FOperacje = this;
    ui->setupUi(this);

    P1 = ui->P1;
    P2 = ui->P2;
    P3 = ui->P3;
    P4 = ui->P4;
    P5 = ui->P5;
    P6 = ui->P6;
    P7 = ui->P7;
    P8 = ui->P8;
    P9 = ui->P9;
    PFull = ui->PFull;
    BReplay = ui->BReplay;
    Parametry = ui->Parametry;
    MenuItem6 = ui->MenuItem6;
    OProgramie = ui->OProgramie;
    MenuCwiczenie = ui->MenuCwiczenie;
    Posluchaj = ui->Posluchaj;

    // "Zestawy" after "Ćwiczenie"; "Posłuchaj" stays last.
    Zestawy = new SetsMenu(app::bundledSetsFolder(), folder::userSetsFolder(), this);
    menuBar()->insertMenu(Posluchaj, Zestawy);
    // Printing, export and import come before the recorder's item.
    materials::connectMaterialsMenu(this);
    NagrajZestaw = new QAction(QStringLiteral("Nagraj własny zestaw…"), this);
    NagrajZestaw->setObjectName(QStringLiteral("NagrajZestaw"));
    Zestawy->addSetCommand(NagrajZestaw);

    // A design file drops a text made of blanks only: the hidden spacer's.
    MenuItem6->setText(QString(23, QLatin1Char(' ')));

    // A single fixed frame with the system menu and minimise only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    // Whatever a window manager still offers: the frame stays on screen, and
    // a maximised or full-screen board goes back to its size and place.
    WindowGuard::install(this, WindowGuard::KeepFrameOnScreen | WindowGuard::KeepNormalState);

    for (CaptionPanel *tile : tiles())
        tile->setFont(withPixelSize(tile->font(), 29));
    PFull->setFont(withPixelSize(PFull->font(), 213));

    // The replay button never takes the keyboard focus: SPACE belongs to the
    // letter case, also when the window is activated again or Tab is pressed.
    BReplay->setFocusPolicy(Qt::NoFocus);
    // No caption: a replay symbol, and a name for screen readers.
    BReplay->setAccessibleName(QStringLiteral("Odtwórz ponownie"));
    // The title bar is blanked a moment after the start; a screen reader
    // still names the window.
    setAccessibleName(QStringLiteral("Kirela"));
    BReplay->installEventFilter(new IconFitter(BReplay, QStringLiteral(":/kirela/replay.png")));

    TimerBelka = new QTimer(this);
    TimerBelka->setObjectName(QStringLiteral("TimerBelka"));
    TimerBelka->setInterval(5000);
    TimerBelka->setTimerType(Qt::CoarseTimer);
    connect(TimerBelka, &QTimer::timeout, this, &TFOperacje::TimerBelkaTimer);

    // The board and the input it takes: every press goes to it, and it
    // decides by its phase and its step.
    board_ = new Board(BoardView{tiles(), PFull, BReplay, clientArea()}, this);
    for (CaptionPanel *tile : tiles())
        connect(tile, &CaptionPanel::mouseDown, board_, &Board::P1MouseDown);
    connect(PFull, &CaptionPanel::mouseDown, board_, &Board::PFullMouseDown);
    connect(BReplay, &QPushButton::clicked, board_, &Board::BReplayClick);
    connect(board_, &Board::menuLocked, this, [this](bool locked) {
        if (locked)
            LockMenu();
        else
            UnlockMenu();
    });
    connectPracticeMenu(this);
    materials::connectRecord(this);

    connect(Parametry, &QAction::triggered, this, &TFOperacje::ParametryClick);
    connect(OProgramie, &QAction::triggered, this, &TFOperacje::OProgramieClick);
    connect(Zestawy, &SetsMenu::folderChosen, this, &TFOperacje::ZestawyFolderChosen);
    connect(Zestawy, &SetsMenu::otherFolderRequested, this, &TFOperacje::ParametryClick);
    connect(NagrajZestaw, &QAction::triggered, this, &TFOperacje::NagrajZestawClick);
}

TFOperacje::~TFOperacje()
{
    if (FOperacje == this)
        FOperacje = nullptr;
}

std::array<CaptionPanel *, 9> TFOperacje::tiles() const
{
    return {P1, P2, P3, P4, P5, P6, P7, P8, P9};
}

QWidget *TFOperacje::clientArea() const
{
    return centralWidget();
}

QAction *TFOperacje::stepAction(const QString &title) const
{
    for (QAction *item : MenuCwiczenie->actions()) {
        if (item->objectName() == title)
            return item;
    }
    return nullptr;
}

void TFOperacje::ParametryClick()
{
    QRect g = FParametry->geometry();
    g.moveTop(geometry().top() + 20);
    g.moveLeft(geometry().left() + 8);
    FParametry->setGeometry(WindowGuard::onScreen(FParametry, g, this));
    FParametry->exec();
    board_->DialogClosed();
}

TFOprogramie *TFOperacje::AboutWindow()
{
    if (!FOprogramie)
        new TFOprogramie(this);
    return FOprogramie;
}

void TFOperacje::OProgramieClick()
{
    AboutWindow()->exec();
    board_->DialogClosed();
}

void TFOperacje::ZestawyFolderChosen(const QString &folder)
{
    FParametry->DEKatalog->choose(folder);
}

void TFOperacje::FollowSettings(TFParametry *dialog)
{
    connect(dialog, &TFParametry::settingsChanged, board_, &Board::setSettings);
    connect(dialog, &TFParametry::folderChanged, board_, [this](const BoardSettings &settings) {
        board_->setSettings(settings);
        board_->WczytajKafelki();
    });
    // The dialog's defaults and its first folder came before: taken now.
    board_->setSettings(dialog->boardSettings());
    board_->WczytajKafelki();
    followFolderField(dialog->DEKatalog);
}

void TFOperacje::followFolderField(DirectoryEdit *field)
{
    connect(field, &DirectoryEdit::textChanged, Zestawy, &SetsMenu::showFolder);
    Zestawy->showFolder(field->text());
}

void TFOperacje::NagrajZestawClick()
{
    if (!FNagrywanie)
        new TFNagrywanie(this);
    FNagrywanie->Reset();
    if (FNagrywanie->exec() != QDialog::Accepted || !FParametry)
        return;
    // The saved set goes through the folder field, as a folder picked with
    // its button does: the same scan, checks and reload of the board. A set
    // that is the folder in use already is read again.
    const QString folder = FNagrywanie->savedFolder();
    if (FParametry->DEKatalog->text() == folder) {
        FParametry->FileListBox1->reread();
        FParametry->DEKatalogChange(FParametry->DEKatalog);
    } else {
        FParametry->DEKatalog->setText(folder);
    }
}

void TFOperacje::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the program's own first showing lays the board out; a window
    // restored from the task bar is shown again by the window system.
    if (!event->spontaneous() && !formShown_) {
        formShown_ = true;
        FormShow();
    }
}

void TFOperacje::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    for (QChar ch : text)
        board_->FormKeyPress(this, ch);
    QMainWindow::keyPressEvent(event);
}

void TFOperacje::FormShow()
{
    TimerBelka->start();
    UnlockMenu();

    QSize screen(1366, 768);
    if (QScreen *primary = QGuiApplication::primaryScreen())
        screen = primary->geometry().size();
    const BoardLayout layout = computeBoardLayout(screen.width(), screen.height());

    const auto all = tiles();
    for (int i = 0; i < 9; ++i)
        all[i]->setGeometry(layout.tiles[i]);

    // The window stays fixed in size; its rectangle inside the frame holds
    // the menu bar and the board below it.
    setFixedSize(layout.window.size());
    setGeometry(layout.window);

    BReplay->setGeometry(layout.replay);

    FParametry->RBSmallChange(FParametry->RBMedium);
    FParametry->RBTimesNewRomanChange(FParametry->RBArial);

    board_->WczytajKafelki();
}

void TFOperacje::TimerBelkaTimer()
{
    setWindowTitle(QString());
}

namespace {

// The items a presentation greys, all at once.
void enableLockedItems(TFOperacje *w, bool enabled)
{
    setMenuItemsEnabled(w->menuBar(),
        {w->Parametry, w->OProgramie, w->Zestawy->menuAction(), w->MenuCwiczenie->menuAction(),
         w->Posluchaj},
        enabled);
}

} // namespace

void TFOperacje::LockMenu()
{
    enableLockedItems(this, false);
}

void TFOperacje::UnlockMenu()
{
    enableLockedItems(this, true);
}
