#pragma once
// An editable folder path with a browse button at its right that opens the
// platform's folder picker.
//
// textChanged() reports the text once for every change that reaches the
// listeners, and never the text that was reported last:
// - a text set by the program (setText(), a folder chosen with the button)
//   is reported at once;
// - a text typed or pasted into the field is reported once the field has
//   been still for TypingPause milliseconds, or at once on Enter or when the
//   field loses the focus, so that a path being typed is not taken for a
//   folder at every keystroke.

#include <QWidget>

class QLineEdit;
class QTimer;
class QToolButton;

class DirectoryEdit : public QWidget {
    Q_OBJECT

public:
    // How long typing must pause before the typed text is reported.
    static constexpr int TypingPause = 600;

    explicit DirectoryEdit(QWidget *parent = nullptr);

    QString text() const;
    // Replaces the text and reports it at once when it differs from the
    // text reported last; a typed text still waiting is dropped.
    void setText(const QString &text);

    QLineEdit *lineEdit() const { return edit_; }
    QToolButton *browseButton() const { return browse_; }
    // Runs while typed text waits to be reported; its timeout calls
    // typingSettled().
    QTimer *typingTimer() const { return typingTimer_; }

    // Opens the folder picker, starting at the folder that the text names
    // when it exists; a chosen folder replaces the text through choose().
    void browse();

    // Takes `folder` as if it had been picked with the browse button: its
    // path in the platform's spelling becomes the text and is reported when
    // it differs from the text reported last. The menu "Zestawy" uses it too.
    void choose(const QString &folder);

    // Reports the typed text now, if it differs from the text reported last.
    void typingSettled();

signals:
    void textChanged(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void report();

    QLineEdit *edit_;
    QToolButton *browse_;
    QTimer *typingTimer_;
    QString reported_;
};
