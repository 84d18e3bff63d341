#include "app/u_operacje.h"

#include "about/u_oprogramie.h"
#include "app/pixel_font.h"
#include "app/default_folder.h"
#include "app/sets_menu.h"
#include "app/shared_state.h"
#include "app/practice_menu.h"
#include "app/window_guard.h"
#include "materials/materials_menu.h"
#include "board/practice_ui.h"
#include "board/u_pudlo.h"
#include "recorder/u_nagrywanie.h"
#include "settings/u_parametry.h"
#include "ui_u_operacje.h"

#include <QIcon>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <functional>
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

// Calls a function when the watched widget gets an event of one type: at
// once, or queued. A call queued from a paint runs once the frame that
// holds the paint has been handed to the window system.
class EventHook : public QObject {
public:
    EventHook(QObject *parent, QEvent::Type type, Qt::ConnectionType how, std::function<void()> then)
        : QObject(parent), type_(type), how_(how), then_(std::move(then))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == type_)
            QMetaObject::invokeMethod(this, then_, how_);
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
    Qt::ConnectionType how_;
    std::function<void()> then_;
};

QTimer *makeTimer(QObject *owner, const char *name, int interval, Qt::TimerType type)
{
    auto *t = new QTimer(owner);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(interval);
    t->setTimerType(type);
    return t;
}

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
    Powtarzanie = ui->Powtarzanie;
    Wskazywanie = ui->Wskazywanie;
    Czytanie = ui->Czytanie;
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
    BReplay->installEventFilter(new IconFitter(BReplay, QStringLiteral(":/kirela/replay.png")));

    TimerBelka = makeTimer(this, "TimerBelka", 5000, Qt::CoarseTimer);
    Timer1 = makeTimer(this, "Timer1", 2800, Qt::PreciseTimer);
    TimerBReplay = makeTimer(this, "TimerBReplay", 2000, Qt::PreciseTimer);
    TimerOpozniacz = makeTimer(this, "TimerOpozniacz", 1000, Qt::PreciseTimer);
    TimerFrameWait = makeTimer(this, "TimerFrameWait", TSoundPlayer::NoFrameMs, Qt::CoarseTimer);
    TimerFrameWait->setSingleShot(true);

    for (CaptionPanel *tile : tiles())
        tile->setOnMouseDown([this](QObject *s, Qt::MouseButton b) { P1MouseDown(s, b); });
    PFull->setOnMouseDown([this](QObject *s, Qt::MouseButton b) { PFullMouseDown(s, b); });
    connect(BReplay, &QPushButton::clicked, this, &TFOperacje::BReplayClick);
    connect(TimerBelka, &QTimer::timeout, this, &TFOperacje::TimerBelkaTimer);
    connect(Timer1, &QTimer::timeout, this, &TFOperacje::Timer1Timer);
    connect(TimerBReplay, &QTimer::timeout, this, &TFOperacje::TimerBReplayTimer);
    connect(TimerOpozniacz, &QTimer::timeout, this, &TFOperacje::TimerOpozniaczTimer);
    connect(TimerFrameWait, &QTimer::timeout, this, &TFOperacje::TimerFrameWaitTimer);
    // The presentation's or the board's frame is out once its paint has been
    // flushed: a call queued from the paint runs after that.
    const auto frameOut = [] {
        if (Shared.Player)
            Shared.Player->FrameOut();
    };
    // The pointer over a tile comes before a press on it: the syllable's
    // font is looked up then, once for each font, rather than by the
    // press's paint.
    const auto pointerOver = [this] { PFull->loadFontAhead(); };
    for (CaptionPanel *tile : tiles()) {
        tile->installEventFilter(new EventHook(tile, QEvent::Paint, Qt::QueuedConnection, frameOut));
        tile->installEventFilter(new EventHook(tile, QEvent::Enter, Qt::DirectConnection, pointerOver));
    }
    PFull->installEventFilter(new EventHook(PFull, QEvent::Paint, Qt::QueuedConnection, frameOut));
    connect(Parametry, &QAction::triggered, this, &TFOperacje::ParametryClick);
    connect(OProgramie, &QAction::triggered, this, &TFOperacje::OProgramieClick);
    connect(Zestawy, &SetsMenu::folderChosen, this, &TFOperacje::ZestawyFolderChosen);
    connect(Zestawy, &SetsMenu::otherFolderRequested, this, &TFOperacje::ParametryClick);
    // After the tiles' handlers: the practice step keeps them for its own use.
    Cwiczenie = new TCwiczenie(this);
    connectPracticeMenu(this);
    connect(NagrajZestaw, &QAction::triggered, this, &TFOperacje::NagrajZestawClick);

    FormCreate();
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

void TFOperacje::FormCreate()
{
    Shared.Player = std::make_unique<TSoundPlayer>();
}

void TFOperacje::ParametryClick()
{
    QRect g = FParametry->geometry();
    g.moveTop(geometry().top() + 20);
    g.moveLeft(geometry().left() + 8);
    FParametry->setGeometry(WindowGuard::onScreen(FParametry, g, this));
    FParametry->exec();
    Cwiczenie->DialogClosed();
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
    Cwiczenie->DialogClosed();
}

void TFOperacje::ZestawyFolderChosen(const QString &folder)
{
    FParametry->DEKatalog->choose(folder);
}

void TFOperacje::FollowFolderField(DirectoryEdit *field)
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
        FormKeyPress(this, ch);
    QMainWindow::keyPressEvent(event);
}
