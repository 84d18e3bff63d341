#pragma once
// The about window: the program's name and version, a short description,
// the author's notes, the maker's picture and web domain. A click on the
// picture or on the domain opens the maker's web page in the browser.

#include <QDialog>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace Ui {
class TFOprogramie;
}

// The maker's web page, the domain shown under the picture and the host
// named by the picture's hint (build settings).
QString makerWebAddress();
QString makerWebDomain();
QString makerWebHost();

// The browser's parameter template completed with `address`: the first
// "%s" is replaced by it, or, when there is none, it is put in front.
QString completeBrowserParams(const QString &params, const QString &address);

// The debug line written before the browser is started.
QString browserDebugLine(const QString &path, const QString &params);

class TFOprogramie : public QDialog {
    Q_OBJECT

public:
    explicit TFOprogramie(QWidget *parent = nullptr);
    ~TFOprogramie() override;

    // Controls, by their design names.
    QPushButton *Button1;
    QPlainTextEdit *Memo1;
    QLabel *Image1;
    QLabel *LWebLink;

    void FormCreate();
    void FormShow();
    void Button1Click();
    void Image1Click();
    void Image1MouseEnter();
    void Image1MouseLeave();
    void LWebLinkMouseEnter();
    void LWebLinkMouseLeave();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The letter faces and sizes, set once, when the window is first shown.
    void finishLook();

    std::unique_ptr<Ui::TFOprogramie> ui;
    bool lookFinished_ = false;
    QObject *pressedOn_ = nullptr;
};

extern TFOprogramie *FOprogramie;
