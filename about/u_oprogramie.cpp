#include "about/u_oprogramie.h"

#include "app/pixel_font.h"
#include "app/u_operacje.h"
#include "app/version.h"
#include "app/window_guard.h"
#include "platform/browser.h"
#include "platform/messages.h"
#include "ui_u_oprogramie.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>

TFOprogramie *FOprogramie = nullptr;

QString makerWebAddress()
{
    return QStringLiteral(KIRELA_WEB_ADDRESS);
}

QString makerWebDomain()
{
    return QStringLiteral(KIRELA_WEB_DOMAIN);
}

QString makerWebHost()
{
    return QStringLiteral(KIRELA_WEB_HOST);
}

QString completeBrowserParams(const QString &params, const QString &address)
{
    QString completed = params;
    const qsizetype at = completed.indexOf(QLatin1String("%s"));
    if (at < 0)
        return address + completed;
    completed.replace(at, 2, address);
    return completed;
}

QString browserDebugLine(const QString &path, const QString &params)
{
    return QStringLiteral("Path=") + path + QStringLiteral(" Params=") + params;
}

namespace {

// Where the design's texts name the maker's domain.
const QLatin1String DomainMark("{domena}");

} // namespace

TFOprogramie::TFOprogramie(QWidget *parent) : QDialog(parent), ui(new Ui::TFOprogramie)
{
    FOprogramie = this;
    ui->setupUi(this);

    Button1 = ui->Button1;
    Memo1 = ui->Memo1;
    Image1 = ui->Image1;
    LWebLink = ui->LWebLink;

    // A normal resizable frame with the system menu, minimise and maximise.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    // Left maximised, it still opens again beside the main window; a press
    // on the board brings it back on top.
    WindowGuard::install(this, WindowGuard::KeepFrameOnScreen | WindowGuard::ReopenNormal
                                   | WindowGuard::StayAboveBlocked);

    QPalette memoColours = Memo1->palette();
    memoColours.setColor(QPalette::Text, Qt::black);
    Memo1->setPalette(memoColours);
    Memo1->setPlainText(Memo1->toPlainText().replace(DomainMark, makerWebDomain()));

    // The picture is drawn as large as its box allows, proportions kept,
    // centred in the box.
    const QPixmap picture(QStringLiteral(":/kirela/about_picture.png"));
    Image1->setPixmap(picture.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Image1->setToolTip(makerWebHost());

    QPalette linkColours = LWebLink->palette();
    linkColours.setColor(QPalette::WindowText, QColor(0, 0, 255));
    LWebLink->setPalette(linkColours);
    LWebLink->setAutoFillBackground(false);
    LWebLink->setText(makerWebDomain());

    Image1->installEventFilter(this);
    LWebLink->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, &TFOprogramie::Button1Click);

    FormCreate();
}

TFOprogramie::~TFOprogramie()
{
    if (FOprogramie == this)
        FOprogramie = nullptr;
}

void TFOprogramie::FormCreate()
{
    QTextCursor line(Memo1->document()->findBlockByNumber(0));
    line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    line.insertText(QStringLiteral("KirelaPlus - wersja ") + app::versionNumber());
}

void TFOprogramie::FormShow()
{
    const QRect main = FOperacje->geometry();
    QRect g = geometry();
    g.moveTop(main.top() + 37);
    g.moveLeft(main.left() + 8);
    // Under a window manager, moved only as far as its frame needs to stay
    // on the screen.
    setGeometry(WindowGuard::onScreen(this, g, FOperacje));
}

void TFOprogramie::Button1Click()
{
    close();
}

void TFOprogramie::Image1Click()
{
    const platform::BrowserCommand browser = platform::defaultBrowser();
    qDebug("%s", qUtf8Printable(browserDebugLine(browser.path, browser.params)));

    const QString params = completeBrowserParams(browser.params, makerWebAddress());
    // The parameters become the program's arguments as they are written,
    // double quotes grouping; nothing passes through a shell.
    QString reason;
    if (!platform::startDetached(browser.path, QProcess::splitCommand(params), &reason)) {
        platform::showMessage(platform::standardErrorTitle(),
                              QStringLiteral("Failed to start \"%1\": %2").arg(browser.path, reason),
                              platform::MessageIcon::Error);
    }
}

void TFOprogramie::Image1MouseEnter()
{
    Image1->setCursor(Qt::PointingHandCursor);
}

void TFOprogramie::Image1MouseLeave()
{
    Image1->unsetCursor();
}

void TFOprogramie::LWebLinkMouseEnter()
{
    LWebLink->setCursor(Qt::PointingHandCursor);
}

void TFOprogramie::LWebLinkMouseLeave()
{
    LWebLink->unsetCursor();
}

void TFOprogramie::finishLook()
{
    if (lookFinished_)
        return;
    lookFinished_ = true;
    // Each face and size is looked up here, when the window is first shown,
    // not at the start.
    Button1->setFont(withPixelSize(Button1->font(), 11,
                                   {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                                    QStringLiteral("DejaVu Sans")}));
    Memo1->setFont(withPixelSize(Memo1->font(), 13,
                                 {QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                                  QStringLiteral("DejaVu Sans")}));

    QFont link = withPixelSize(font(), 19);
    link.setUnderline(true);
    LWebLink->setFont(link);
    LWebLink->adjustSize();
}

void TFOprogramie::showEvent(QShowEvent *event)
{
    finishLook();
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

bool TFOprogramie::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != Image1 && watched != LWebLink)
        return QDialog::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::Enter:
        watched == Image1 ? Image1MouseEnter() : LWebLinkMouseEnter();
        break;
    case QEvent::Leave:
        watched == Image1 ? Image1MouseLeave() : LWebLinkMouseLeave();
        break;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            pressedOn_ = watched;
        break;
    case QEvent::MouseButtonRelease: {
        // A click is a left press and release on the same control.
        auto *mouse = static_cast<QMouseEvent *>(event);
        const bool click = mouse->button() == Qt::LeftButton && pressedOn_ == watched
                           && static_cast<QWidget *>(watched)->rect().contains(mouse->position().toPoint());
        pressedOn_ = nullptr;
        if (click)
            Image1Click();
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
