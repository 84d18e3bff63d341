#pragma once
// The summary of a round of "Wskazywanie": two lines over the whole client
// area, the first in the presentation's letter size (smaller when it would
// not fit), the second smaller below it. A press anywhere on it reports
// once; the second press of a double click is not a new press.

#include <QLabel>
#include <functional>

class SummaryPanel : public QLabel {
    Q_OBJECT

public:
    explicit SummaryPanel(QWidget *parent = nullptr);

    // Shows `title` over `line`; screen readers are given both.
    void setLines(const QString &title, const QString &line);
    QString title() const { return title_; }
    QString line() const { return line_; }

    void setOnPress(std::function<void()> handler) { onPress_ = std::move(handler); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QString title_;
    QString line_;
    std::function<void()> onPress_;
};
