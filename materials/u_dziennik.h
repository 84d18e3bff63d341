#pragma once
// The child's record: who is playing ("bez zapisu" by default at every
// start), the rounds written for that child beside the event loop, and the
// window "Dziennik" that shows a child's sessions and, per syllable, the
// share found at the first time over the latest five sessions.

#include "board/practice.h"
#include "materials/record_store.h"
#include "platform/test_hook.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPainter;
class QPushButton;
class QTableWidget;

namespace record {
class Writer;
}

// Who the record is kept for, and the writer of that child's rounds. The
// writer (and with it the file) is made only once a child is chosen.
class RecordKeeper : public QObject {
    Q_OBJECT

public:
    explicit RecordKeeper(QObject *parent = nullptr);
    ~RecordKeeper() override;

    // The child chosen, or empty for "bez zapisu".
    QString child() const { return child_; }
    void setChild(const QString &name);
    QString path() const;

    // A round of the board is over; written when a child is chosen.
    void roundEnded(const QString &step, const QList<practice::SyllableResult> &results);
    // Waits until every round handed over is written.
    void flush();
    // Runs `work` with the record's connection: on the writer's thread
    // while there is a writer, else here with a connection of its own. The
    // store is closed when there is no file yet; none is made.
    void use(const std::function<void(record::Store &)> &work);
    // Rounds handed over that could not be written (a full disk, a folder
    // that refuses the file), once they have been tried.
    int failures();

signals:
    void childChanged(const QString &child);

private:
    QString child_;
    std::unique_ptr<record::Writer> writer_;
};

// The bars of the shares, the weakest first, each with its syllable and
// "N z M"; painted on the window and on the printed report.
void paintShares(QPainter &painter, const QRectF &area, const QList<record::Share> &shares);

class ShareChart : public QWidget {
public:
    explicit ShareChart(QWidget *parent = nullptr);
    void setShares(const QList<record::Share> &shares);
    QSize sizeHint() const override { return {420, 260}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<record::Share> shares_;
};

class TFDziennik : public QDialog {
    Q_OBJECT

public:
    TFDziennik(RecordKeeper *keeper, QWidget *parent = nullptr);
    ~TFDziennik() override;

    QComboBox *CBDziecko;
    QTableWidget *TSesje, *TSylaby;
    ShareChart *Wykres;
    QPushButton *BWybierz, *BEksportujCsv, *BDrukujRaport, *BUsun, *BZamknij;
    QLabel *LStan;

    // Reads the chosen child's record again.
    void refresh();
    // The child typed or picked is chosen ("bez zapisu" for none).
    void BWybierzClick();
    void BEksportujCsvClick();
    void BDrukujRaportClick();
    void BUsunClick();

private:
    void fillChildren();
    RecordKeeper *keeper_;
};

// Writes the report of a child (sessions and shares) as a PDF. Needs a
// QGuiApplication.
bool writeRecordReport(const QString &path, const QString &child, const QList<record::Session> &sessions,
                       const QList<record::Share> &shares, QString *error);

// The question before the child's data is removed; tests answer it.
using ConfirmHook = platform::TestHook<bool(const QString &text)>::Function;
void setConfirmHook(ConfirmHook hook);

extern TFDziennik *FDziennik;
