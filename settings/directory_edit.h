#pragma once
// An editable folder path with a browse button at its right that opens the
// platform's folder picker. textChanged() is emitted once for every actual
// change of the text: typing, a folder chosen with the button, or setText();
// setting the text it already holds emits nothing.

#include <QWidget>

class QLineEdit;
class QToolButton;

class DirectoryEdit : public QWidget {
    Q_OBJECT

public:
    explicit DirectoryEdit(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

    QLineEdit *lineEdit() const { return edit_; }
    QToolButton *browseButton() const { return browse_; }

    // Opens the folder picker, starting at the folder that the text names
    // when it exists; a chosen folder replaces the text.
    void browse();

signals:
    void textChanged(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLineEdit *edit_;
    QToolButton *browse_;
};
