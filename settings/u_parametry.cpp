#include "settings/u_parametry.h"

#include "board/colour.h"
#include "app/default_folder.h"
#include "app/pixel_font.h"
#include "app/window_guard.h"
#include "ui_u_parametry.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>

#include <cstdint>
#include <optional>

TFParametry *FParametry = nullptr;
TSettingsSnapshot SettingsSnapshot;

namespace {

// The dialog's own sans-serif face at a height given in pixels.
QFont dialogFont(int pixelHeight, bool bold = false)
{
    QFont f = withPixelSize(QFont(), pixelHeight,
                            {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setBold(bold);
    return f;
}

void setBackground(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Button, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Check boxes and options take the size of their caption, trailing spaces
// included, and keep their top left corner.
void sizeToCaption(QAbstractButton *b)
{
    b->adjustSize();
    const QString text = b->text();
    qsizetype trailing = 0;
    while (trailing < text.size() && text.at(text.size() - 1 - trailing) == QLatin1Char(' '))
        ++trailing;
    if (trailing > 0)
        b->resize(b->width() + b->fontMetrics().horizontalAdvance(QString(trailing, QLatin1Char(' '))),
                  b->height());
}

// The colour options, in the order OK reads them (a later checked option
// overwrites an earlier one): the swatch each option is painted with and the
// syllable colour it gives, both in blue-green-red order. Black keeps the
// dialog's own background. The red swatch (0x0000D9) is darker than the red
// it gives (0x0000FF) on purpose: the option is drawn in that shade.
struct ColourOption {
    OptionButton *TFParametry::*option;
    std::optional<std::uint32_t> swatch;
    std::uint32_t value;
};

constexpr ColourOption ColourOptions[] = {
    {&TFParametry::RBBlack, std::nullopt, 0x000000},
    {&TFParametry::RBGreen, 0x008000, 0x008000},
    {&TFParametry::RBBlue, 0xFF0000, 0xFF0000},
    {&TFParametry::RBMaroon, 0x000080, 0x000080},
    {&TFParametry::RBRed, 0x0000D9, 0x0000FF},
};

} // namespace

TFParametry::TFParametry(QWidget *parent) : QDialog(parent), ui(new Ui::TFParametry)
{
    // Set before the creation code runs: the first folder scan loads the
    // main window's tiles from this dialog's list.
    FParametry = this;
    ui->setupUi(this);

    BOK = ui->BOK;
    BDomyslne = ui->BDomyslne;
    BAnuluj = ui->BAnuluj;
    GroupBox1 = ui->GroupBox1;
    RadioGroup1 = ui->RadioGroup1;
    RadioGroup2 = ui->RadioGroup2;
    GroupBox4 = ui->GroupBox4;
    CBNoGlos = ui->CBNoGlos;
    CBReplay = ui->CBReplay;
    RBSmall = ui->RBSmall;
    RBMedium = ui->RBMedium;
    RBBig = ui->RBBig;
    RBTimesNewRoman = ui->RBTimesNewRoman;
    RBArial = ui->RBArial;
    RBVerdana = ui->RBVerdana;
    RBBlack = ui->RBBlack;
    RBBlue = ui->RBBlue;
    RBMaroon = ui->RBMaroon;
    RBGreen = ui->RBGreen;
    RBRed = ui->RBRed;
    FileListBox1 = ui->FileListBox1;
    DEKatalog = ui->DEKatalog;
    Label1 = ui->Label1;
    Label2 = ui->Label2;
    LCount = ui->LCount;
    ListBox1 = ui->ListBox1;
    ListBox1->setAccessibleName(QStringLiteral("Nagrania w katalogu"));

    // A title bar without any button; the frame stays resizable and the
    // controls keep their places at the top left.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // A window manager that draws buttons all the same: a minimise brings the
    // dialog straight back (it would hide the board with it), a close request
    // is refused (reject below), and a dialog left maximised opens again
    // where the opener places it. A press on the board brings it back on top.
    WindowGuard::install(this, WindowGuard::KeepFrameOnScreen | WindowGuard::StayShown
                                   | WindowGuard::ReopenNormal | WindowGuard::StayAboveBlocked);
    setBackground(this, palette().color(QPalette::Button));

    QPalette black = RBBlack->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    black.setColor(QPalette::ButtonText, Qt::black);
    RBBlack->setPalette(black);

    for (const ColourOption &c : ColourOptions)
        setBackground(this->*c.option,
                      c.swatch ? colourFromBgr(*c.swatch) : palette().color(QPalette::Button));

    ListBox1->setCursor(Qt::ForbiddenCursor);
    ListBox1->viewport()->setCursor(Qt::ForbiddenCursor);

    // The hidden list starts on its design folder and is never shown.
    FileListBox1->hide();
    FileListBox1->setFolder(QStringLiteral("Zasoby"));

    for (QPushButton *b : {BOK, BDomyslne, BAnuluj}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    connect(BOK, &QPushButton::clicked, this, &TFParametry::BOKClick);
    connect(BDomyslne, &QPushButton::clicked, this, &TFParametry::BDomyslneClick);
    connect(BAnuluj, &QPushButton::clicked, this, &TFParametry::BAnulujClick);
    for (OptionButton *o : {RBSmall, RBMedium, RBBig})
        connect(o, &QAbstractButton::toggled, this, [this, o] { RBSmallChange(o); });
    for (OptionButton *o : {RBTimesNewRoman, RBArial, RBVerdana})
        connect(o, &QAbstractButton::toggled, this, [this, o] { RBTimesNewRomanChange(o); });
    connect(DEKatalog, &DirectoryEdit::textChanged, this, [this] { DEKatalogChange(DEKatalog); });
    for (QCheckBox *c : {CBNoGlos, CBReplay})
        connect(c, &QAbstractButton::toggled, this, [this] { announce(); });

    FormCreate();
}

TFParametry::~TFParametry()
{
    if (FParametry == this)
        FParametry = nullptr;
}

void TFParametry::FormCreate()
{
    SetDefaults();
}

void TFParametry::FormShow()
{
    SaveSnapshot();
}

void TFParametry::finishLook()
{
    if (lookFinished_)
        return;
    lookFinished_ = true;
    // Each face and size is looked up here, not at the start.
    setFont(dialogFont(11));
    BOK->setFont(dialogFont(11, true));
    CBReplay->setFont(dialogFont(17));
    Label2->setFont(dialogFont(11, true));
    Label1->setFont(dialogFont(16, true));
    RBBlack->setFont(dialogFont(11, true));
    LCount->adjustSize();
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    DEKatalog->browseButton()->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             CBNoGlos, CBReplay, RBBlack, RBBlue, RBMaroon, RBGreen, RBRed})
        sizeToCaption(b);
}

void TFParametry::showEvent(QShowEvent *event)
{
    finishLook();
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFParametry::keyPressEvent(QKeyEvent *event)
{
    // No button is bound to Enter or Escape.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->ignore();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TFParametry::reject()
{
    // Only OK closes the dialog.
}

void TFParametry::SetDefaults()
{
    DEKatalog->setText(app::defaultRecordingsFolder());
    CBNoGlos->setChecked(false);
    CBReplay->setChecked(true);
    RBMedium->setChecked(true);
    RBArial->setChecked(true);
    RBBlack->setChecked(true);
    // Last: OK is enabled even when the default folder has no recordings.
    BOK->setEnabled(true);
}

void TFParametry::SaveSnapshot()
{
    TSettingsSnapshot &s = SettingsSnapshot;
    s.CBNoGlos = CBNoGlos->isChecked();
    s.CBReplay = CBReplay->isChecked();
    s.RBSmall = RBSmall->isChecked();
    s.RBMedium = RBMedium->isChecked();
    s.RBBig = RBBig->isChecked();
    s.RBTimesNewRoman = RBTimesNewRoman->isChecked();
    s.RBArial = RBArial->isChecked();
    s.RBVerdana = RBVerdana->isChecked();
    s.DEKatalog = DEKatalog->text();
    s.RBBlack = RBBlack->isChecked();
    s.RBRed = RBRed->isChecked();
    s.RBMaroon = RBMaroon->isChecked();
    s.RBBlue = RBBlue->isChecked();
    s.RBGreen = RBGreen->isChecked();
}

void TFParametry::RestoreSnapshot()
{
    // One control after another; each change's reports run to their end
    // before the next control is set.
    const TSettingsSnapshot s = SettingsSnapshot;
    CBNoGlos->setChecked(s.CBNoGlos);
    CBReplay->setChecked(s.CBReplay);
    RBSmall->setChecked(s.RBSmall);
    RBMedium->setChecked(s.RBMedium);
    RBBig->setChecked(s.RBBig);
    RBTimesNewRoman->setChecked(s.RBTimesNewRoman);
    RBArial->setChecked(s.RBArial);
    RBVerdana->setChecked(s.RBVerdana);
    DEKatalog->setText(s.DEKatalog);
    RBBlack->setChecked(s.RBBlack);
    RBRed->setChecked(s.RBRed);
    RBMaroon->setChecked(s.RBMaroon);
    RBBlue->setChecked(s.RBBlue);
    RBGreen->setChecked(s.RBGreen);
}

BoardSettings TFParametry::boardSettings() const
{
    BoardSettings s;
    s.voiceOff = CBNoGlos->isChecked();
    s.replayButton = CBReplay->isChecked();
    s.colour = colour_;
    s.letterPoints = letterPoints_;
    s.fontName = fontName_;
    s.syllableDir = syllableDir_;
    s.recordings = FileListBox1->recordings();
    return s;
}

void TFParametry::BOKClick()
{
    // A later checked option overwrites an earlier one; with none checked
    // the colour stays.
    for (const ColourOption &c : ColourOptions) {
        if ((this->*c.option)->isChecked())
            colour_ = c.value;
    }
    announce();
    accept();
}

void TFParametry::BDomyslneClick()
{
    SetDefaults();
}

void TFParametry::BAnulujClick()
{
    RestoreSnapshot();
}

void TFParametry::RBSmallChange(QObject *sender)
{
    int points = 0;
    if (sender == RBSmall)
        points = 32;
    else if (sender == RBMedium)
        points = 42;
    else if (sender == RBBig)
        points = 52;
    if (points == 0)
        return;
    letterPoints_ = points;
    announce();
}

void TFParametry::RBTimesNewRomanChange(QObject *sender)
{
    QString name;
    if (sender == RBTimesNewRoman)
        name = QStringLiteral("Times New Roman");
    else if (sender == RBArial)
        name = QStringLiteral("Arial");
    else if (sender == RBVerdana)
        name = QStringLiteral("Verdana");
    if (name.isEmpty())
        return;
    fontName_ = name;
    announce();
}
