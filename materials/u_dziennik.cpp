/*
 * Ties finished practice rounds to the child who played them, and shows, exports, prints and
 * removes what was kept. RecordKeeper holds the chosen child and the writer; setChild has to come
 * first, since roundEnded drops a round while no child is set. TFDziennik reads the record through
 * RecordKeeper::use, and choosing or removing a child ends in refresh, which fills the tables, the
 * chart and the state line again. paintShares draws the same bars for ShareChart on the screen and
 * for the PDF of writeRecordReport.
 */
#include "materials/u_dziennik.h"

#include "app/u_operacje.h"
#include "materials/materials_menu.h"
#include "materials/record_writer.h"
#include "platform/messages.h"
#include "settings/u_parametry.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

// Set by the window's constructor and cleared by its destructor, so it is null while no window
// exists.
TFDziennik *FDziennik = nullptr;

namespace {

// While this is unset, BUsunClick asks with a QMessageBox; once set, the hook's answer is taken
// instead and no box opens.
platform::TestHook<bool(const QString &)> confirmHook;

// Serves both as the first entry of CBDziecko and as the text BWybierzClick compares with, so the
// two cannot drift apart.
QString noRecord()
{
    return QStringLiteral("bez zapisu");
}

QString countText(int found, int size)
{
    // Each arg() fills the lowest marker still left, so found goes first: 3 and 4 give "3 z 4".
    return QStringLiteral("%1 z %2").arg(found).arg(size);
}

QString dateText(const QDateTime &when)
{
    // roundEnded stamps rounds in UTC, so the time is turned to local only here: 13:05 UTC reads
    // 15:05 on a machine two hours ahead.
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString documentsFolder()
{
    // Qt returns an empty string when it cannot determine the location; without the fallback the
    // suggested file would sit at the root, as "/dziennik ...".
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return docs.isEmpty() ? QDir::homePath() : docs;
}

void showError(const QString &text)
{
    platform::showMessage(QStringLiteral("Kirela"), text, platform::MessageIcon::Error);
}

// The set's name: its folder's.
QString setNameOf(const QString &folderText)
{
    // cleanPath drops a trailing slash, after which fileName() would be empty: "/zestawy/las/"
    // becomes "/zestawy/las" and gives "las".
    return QFileInfo(QDir::cleanPath(folderText)).fileName();
}

} // namespace

void setConfirmHook(ConfirmHook hook)
{
    confirmHook.set(std::move(hook));
}

RecordKeeper::RecordKeeper(QObject *parent) : QObject(parent) {}

// Defaulted here and not in the header, because the unique_ptr needs the whole record::Writer type
// to delete it and the header only declares that class.
RecordKeeper::~RecordKeeper() = default;

QString RecordKeeper::path() const
{
    return record::defaultPath();
}

// Trims the name, makes the writer for the first child chosen and announces the change. Going back
// to no child keeps the writer, so later reads still go through it; it is roundEnded that then
// stops handing rounds over.
void RecordKeeper::setChild(const QString &name)
{
    const QString trimmed = name.trimmed();
    // Choosing the same child again, even with spaces around the name, emits no childChanged.
    if (trimmed == child_)
        return;
    child_ = trimmed;
    if (!child_.isEmpty() && !writer_)
        writer_ = std::make_unique<record::Writer>(path());
    // Emitted last, so a slot that calls back into the keeper finds the new child and its writer
    // in place.
    emit childChanged(child_);
}

void RecordKeeper::roundEnded(const QString &step, const QList<practice::SyllableResult> &results)
{
    // Rounds without a child or without results leave no trace.
    if (child_.isEmpty() || !writer_ || results.isEmpty())
        return;
    record::Round round;
    round.child = child_;
    round.when = QDateTime::currentDateTimeUtc();
    // The set is whatever folder the settings window shows at this moment; without that window
    // both folder and set stay empty, and the round is still recorded.
    round.folder = FParametry ? FParametry->DEKatalog->text() : QString();
    round.set = setNameOf(round.folder);
    round.step = step;
    for (const practice::SyllableResult &r : results)
        round.answers.append({r.syllable, r.firstTime, r.wrongPresses});
    // The round is moved to the writer and must not be touched after this line.
    writer_->post(std::move(round));
}

void RecordKeeper::flush()
{
    if (writer_)
        writer_->flush();
}

// Flushes before counting, since a round still waiting has not had its chance to fail. The caller
// therefore waits for the pending writes, and refresh calls this each time.
int RecordKeeper::failures()
{
    if (!writer_)
        return 0;
    writer_->flush();
    return writer_->failures();
}

void RecordKeeper::use(const std::function<void(record::Store &)> &work)
{
    // With a writer its own connection does the work. The callers below fill local variables by
    // reference and read them as soon as use() returns.
    if (writer_) {
        writer_->use(work);
        return;
    }
    record::Store store;
    // Without a file the store stays closed but the work still runs, so it has to cope with a
    // closed store; BUsunClick asks isOpen() for this reason. The connection lasts only until this
    // function returns.
    if (QFileInfo::exists(path()))
        store.open(path(), false);
    work(store);
}

// Draws one row per share in the order given, without sorting: syllable, bar, count. Leaves the
// painter with a changed font and a black pen, so a caller that draws on must set its own font
// again.
void paintShares(QPainter &painter, const QRectF &area, const QList<record::Share> &shares)
{
    // Leaving here also keeps the row height below from being divided by zero.
    if (shares.isEmpty()) {
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("Brak rund w dzienniku."));
        return;
    }
    // A row never gets more than a sixth of the height, so a few shares do not swell: at height
    // 420, three shares get 70 each and not 140, while ten get 42.
    const double row = std::min(area.height() / shares.size(), area.height() / 6);
    const double labelWidth = area.width() * 0.18;
    const double countWidth = area.width() * 0.17;
    // The three columns add up to the width: at 400 the label takes 72, the count 68 and the bar
    // 260.
    const double barArea = area.width() - labelWidth - countWidth;
    QFont font = painter.font();
    // The text follows the row height but is held at 6 pixels, as a font size of zero would not be
    // valid when many rows are squeezed in.
    font.setPixelSize(std::max(6, int(row * 0.5)));
    painter.setFont(font);
    for (qsizetype i = 0; i < shares.size(); ++i) {
        const record::Share &s = shares[i];
        const QRectF line(area.left(), area.top() + i * row, area.width(), row);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(line.left(), line.top(), labelWidth, row), Qt::AlignVCenter | Qt::AlignLeft, s.syllable);
        // The filled part is the share of the bar column: 0.5 of 260 is 130 wide. At exactly 0.5
        // the colour is already amber, and at exactly 0.8 green.
        const QRectF bar(line.left() + labelWidth, line.top() + row * 0.15, barArea * s.share(), row * 0.7);
        // Red for the weak ones, through amber to green for the sure ones.
        const QColor colour = s.share() < 0.5 ? QColor(0xc6, 0x28, 0x28)
                              : s.share() < 0.8 ? QColor(0xef, 0x9a, 0x1a)
                                                : QColor(0x2e, 0x7d, 0x32);
        painter.fillRect(bar, colour);
        painter.setPen(Qt::gray);
        // The frame spans the whole bar column, not just the filled part, so what is missing to a
        // full share can be seen.
        painter.drawRect(QRectF(line.left() + labelWidth, bar.top(), barArea, bar.height()));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(line.right() - countWidth, line.top(), countWidth, row), Qt::AlignVCenter | Qt::AlignRight,
                         countText(s.firstTime, s.sought));
    }
}

ShareChart::ShareChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Wykres"));
    setAccessibleName(QStringLiteral("Wykres: za pierwszym razem w ostatnich pięciu sesjach"));
    setMinimumSize(320, 180);
}

void ShareChart::setShares(const QList<record::Share> &shares)
{
    shares_ = shares;
    // Only asks for a repaint; the drawing happens later in paintEvent, from the copy kept in
    // shares_.
    update();
}

void ShareChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    paintShares(painter, QRectF(rect()).adjusted(8, 8, -8, -8), shares_);
}

// Builds the widgets, lays them out, connects them and loads the record. The keeper is not owned
// and must outlive the window, as the handlers use it without a check.
TFDziennik::TFDziennik(RecordKeeper *keeper, QWidget *parent) : QDialog(parent), keeper_(keeper)
{
    FDziennik = this;
    setObjectName(QStringLiteral("TFDziennik"));
    setWindowTitle(QStringLiteral("Dziennik"));
    setAccessibleName(QStringLiteral("Dziennik"));

    CBDziecko = new QComboBox(this);
    CBDziecko->setObjectName(QStringLiteral("CBDziecko"));
    CBDziecko->setAccessibleName(QStringLiteral("Dziecko"));
    CBDziecko->setEditable(true);
    // A typed name is not added to the list by the box itself; fillChildren alone decides what the
    // list holds.
    CBDziecko->setInsertPolicy(QComboBox::NoInsert);
    CBDziecko->lineEdit()->setPlaceholderText(QStringLiteral("imię dziecka"));
    BWybierz = new QPushButton(QStringLiteral("Wybierz"), this);
    BWybierz->setObjectName(QStringLiteral("BWybierz"));
    BWybierz->setAccessibleName(QStringLiteral("Wybierz dziecko"));
    LStan = new QLabel(this);
    LStan->setObjectName(QStringLiteral("LStan"));
    LStan->setAccessibleName(QStringLiteral("Stan dziennika"));

    TSesje = new QTableWidget(0, 4, this);
    TSesje->setObjectName(QStringLiteral("TSesje"));
    TSesje->setAccessibleName(QStringLiteral("Sesje"));
    TSesje->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Zestaw"), QStringLiteral("Ćwiczenie"),
                                       QStringLiteral("Za pierwszym razem")});
    TSylaby = new QTableWidget(0, 3, this);
    TSylaby->setObjectName(QStringLiteral("TSylaby"));
    TSylaby->setAccessibleName(QStringLiteral("Sylaby w ostatnich pięciu sesjach"));
    TSylaby->setHorizontalHeaderLabels({QStringLiteral("Sylaba"), QStringLiteral("Za pierwszym razem"), QStringLiteral("Udział")});
    for (QTableWidget *t : {TSesje, TSylaby}) {
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->verticalHeader()->hide();
        t->horizontalHeader()->setStretchLastSection(true);
    }
    Wykres = new ShareChart(this);

    BEksportujCsv = new QPushButton(QStringLiteral("Eksportuj CSV"), this);
    BEksportujCsv->setObjectName(QStringLiteral("BEksportujCsv"));
    BDrukujRaport = new QPushButton(QStringLiteral("Drukuj raport"), this);
    BDrukujRaport->setObjectName(QStringLiteral("BDrukujRaport"));
    BUsun = new QPushButton(QStringLiteral("Usuń dane dziecka"), this);
    BUsun->setObjectName(QStringLiteral("BUsun"));
    BZamknij = new QPushButton(QStringLiteral("Zamknij"), this);
    BZamknij->setObjectName(QStringLiteral("BZamknij"));
    // The accessible names are taken from the captions, so a changed caption carries over.
    for (QPushButton *b : {BEksportujCsv, BDrukujRaport, BUsun, BZamknij})
        b->setAccessibleName(b->text());

    auto *top = new QHBoxLayout;
    auto *childLabel = new QLabel(QStringLiteral("Dziecko:"), this);
    childLabel->setBuddy(CBDziecko);
    top->addWidget(childLabel);
    top->addWidget(CBDziecko, 1);
    top->addWidget(BWybierz);
    auto *middle = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Sesje"), this));
    left->addWidget(TSesje);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Sylaby w ostatnich pięciu sesjach, najsłabsze najpierw"), this));
    right->addWidget(TSylaby);
    right->addWidget(Wykres, 1);
    middle->addLayout(left, 1);
    middle->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BEksportujCsv);
    buttons->addWidget(BDrukujRaport);
    buttons->addWidget(BUsun);
    buttons->addStretch(1);
    buttons->addWidget(BZamknij);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(LStan);
    all->addLayout(middle, 1);
    all->addLayout(buttons);
    resize(900, 560);

    connect(BWybierz, &QPushButton::clicked, this, &TFDziennik::BWybierzClick);
    // Picking from the list takes the same path as the button; the lambda drops the index the
    // signal carries, because BWybierzClick reads the text.
    connect(CBDziecko, &QComboBox::activated, this, [this] { BWybierzClick(); });
    connect(BEksportujCsv, &QPushButton::clicked, this, &TFDziennik::BEksportujCsvClick);
    connect(BDrukujRaport, &QPushButton::clicked, this, &TFDziennik::BDrukujRaportClick);
    connect(BUsun, &QPushButton::clicked, this, &TFDziennik::BUsunClick);
    connect(BZamknij, &QPushButton::clicked, this, &QDialog::accept);
    // Has to stay last, since it writes to the widgets made above.
    refresh();
}

TFDziennik::~TFDziennik()
{
    // If a second window was made before this one goes, the pointer already names the newer one
    // and is left alone.
    if (FDziennik == this)
        FDziennik = nullptr;
}

void TFDziennik::fillChildren()
{
    QStringList names{noRecord()};
    keeper_->use([&](record::Store &store) { names += store.children(); });
    // A child just chosen may have no rounds in the store yet, and would otherwise be missing from
    // the list.
    if (!keeper_->child().isEmpty() && !names.contains(keeper_->child()))
        names << keeper_->child();
    // Clearing and filling the list changes the current entry on the way; signals are held back so
    // that no listener sees those passing states.
    CBDziecko->blockSignals(true);
    CBDziecko->clear();
    CBDziecko->addItems(names);
    CBDziecko->setCurrentText(keeper_->child().isEmpty() ? noRecord() : keeper_->child());
    CBDziecko->blockSignals(false);
}

// With no child the lists stay empty, so the tables, the chart and the buttons fall back to their
// empty state by the same path.
void TFDziennik::refresh()
{
    fillChildren();
    const QString child = keeper_->child();
    QList<record::Session> sessions;
    QList<record::Share> shares;
    if (!child.isEmpty()) {
        keeper_->use([&](record::Store &store) {
            sessions = store.sessions(child);
            shares = store.shares(child);
        });
    }
    const int lost = keeper_->failures();
    if (lost > 0) {
        // Said plainly rather than shown as a record that is kept.
        LStan->setText(QStringLiteral("Rund niezapisanych w dzienniku: %1. Sprawdź miejsce na dysku i prawa do "
                                      "zapisu w %2.")
                           .arg(lost)
                           .arg(QFileInfo(keeper_->path()).path()));
    } else {
        LStan->setText(child.isEmpty() ? QStringLiteral("Bez zapisu: rundy nie są nigdzie zapisywane.")
                                       : QStringLiteral("Rundy ćwiczeń „Wskazywanie” i „Składanie” są zapisywane w dzienniku: %1.").arg(child));
    }
    TSesje->setRowCount(int(sessions.size()));
    for (int i = 0; i < sessions.size(); ++i) {
        const record::Session &s = sessions[i];
        const QStringList cells{dateText(s.when), s.set, s.step, countText(s.firstTime, s.size)};
        for (int c = 0; c < cells.size(); ++c)
            TSesje->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    TSylaby->setRowCount(int(shares.size()));
    for (int i = 0; i < shares.size(); ++i) {
        const record::Share &s = shares[i];
        const QStringList cells{s.syllable, countText(s.firstTime, s.sought),
                                QStringLiteral("%1%").arg(qRound(s.share() * 100))};
        for (int c = 0; c < cells.size(); ++c)
            TSylaby->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    TSesje->resizeColumnsToContents();
    TSylaby->resizeColumnsToContents();
    Wykres->setShares(shares);
    // These handlers take the keeper's child without checking it for empty; disabling the buttons
    // is what keeps them from being clicked without one.
    for (QPushButton *b : {BEksportujCsv, BDrukujRaport, BUsun})
        b->setEnabled(!child.isEmpty());
}

void TFDziennik::BWybierzClick()
{
    const QString typed = CBDziecko->currentText().trimmed();
    // An empty field and the "bez zapisu" entry both mean that no child is chosen.
    if (typed.isEmpty() || typed == noRecord()) {
        keeper_->setChild(QString());
    } else if (const QString problem = record::childNameProblem(typed); !problem.isEmpty()) {
        // Returns without refresh, so the refused text stays in the field to be corrected and the
        // earlier child remains chosen.
        showError(problem);
        return;
    } else {
        keeper_->setChild(typed);
    }
    refresh();
}

void TFDziennik::BEksportujCsvClick()
{
    const QString child = keeper_->child();
    const QString path = materials::askFile(this, {true, QStringLiteral("Eksportuj CSV"),
                                                   documentsFolder() + QStringLiteral("/dziennik ") + child + QStringLiteral(".csv"),
                                                   QStringLiteral("CSV (*.csv)")});
    if (path.isEmpty())
        return;
    QString text;
    keeper_->use([&](record::Store &store) { text = store.csv(child); });
    QSaveFile file(path);
    // The steps run in order and stop at the first failure. Without commit() QSaveFile discards
    // its temporary file, so an older export at that path is kept.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        showError(QStringLiteral("Nie można zapisać pliku „%1”.").arg(QFileInfo(path).fileName()));
}

// Nothing goes to a printer here: the report is saved as a PDF at the chosen path and then opened
// in a viewer.
void TFDziennik::BDrukujRaportClick()
{
    const QString child = keeper_->child();
    const QString path = materials::askFile(this, {true, QStringLiteral("Drukuj raport"),
                                                   documentsFolder() + QStringLiteral("/dziennik ") + child + QStringLiteral(".pdf"),
                                                   QStringLiteral("PDF (*.pdf)")});
    if (path.isEmpty())
        return;
    QList<record::Session> sessions;
    QList<record::Share> shares;
    // Sessions and shares are copied out in one visit to the store, so the painting afterwards
    // needs no connection.
    keeper_->use([&](record::Store &store) {
        sessions = store.sessions(child);
        shares = store.shares(child);
    });
    QString error;
    if (!writeRecordReport(path, child, sessions, shares, &error)) {
        showError(error);
        return;
    }
    materials::openInViewer(path);
}

void TFDziennik::BUsunClick()
{
    const QString child = keeper_->child();
    const QString question = QStringLiteral("Usunąć cały dziennik dziecka „%1”? Tego nie można cofnąć.").arg(child);
    const bool yes = confirmHook ? confirmHook(question)
                                 : QMessageBox::question(this, QStringLiteral("Kirela"), question) == QMessageBox::Yes;
    if (!yes)
        return;
    // No record to open is nothing to remove; one that is there but cannot
    // be opened still holds the child's rounds.
    const QString file = keeper_->path();
    bool removed = false;
    keeper_->use([&](record::Store &store) {
        removed = store.isOpen() ? store.removeChild(child) : !QFileInfo::exists(file);
    });
    if (!removed) {
        showError(QStringLiteral("Nie można usunąć danych dziecka."));
        return;
    }
    // Done only after the removal succeeded. fillChildren adds the keeper's child even when the
    // store lacks it, so without this the removed name would come back in the list.
    keeper_->setChild(QString());
    refresh();
}

// Lays the report out from top to bottom with a running y: title, chart, then one line per
// session. `error` is written on failure without a null check, so it must point to a string.
bool writeRecordReport(const QString &path, const QString &child, const QList<record::Session> &sessions,
                       const QList<record::Share> &shares, QString *error)
{
    QSaveFile file(path);
    const QString cantWrite = QStringLiteral("Nie można zapisać pliku „%1”.").arg(QFileInfo(path).fileName());
    if (!file.open(QIODevice::WriteOnly)) {
        *error = cantWrite;
        return false;
    }
    {
        // The inner block ends the painter and then the writer before commit(), so the PDF is
        // complete in the file by the time it replaces the old one.
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Sizes below are in dots of 1/300 inch, so the 60 of the title is about 5 mm. Changing
        // the resolution would rescale the whole layout.
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("Kirela"));
        writer.setTitle(QStringLiteral("Dziennik – %1").arg(child));
        QPainter painter(&writer);
        const QRectF page(0, 0, writer.width(), writer.height());
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(60);
        painter.setFont(font);
        painter.drawText(QRectF(page.left(), 0, page.width(), 90), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("Dziennik – %1").arg(child));
        font.setPixelSize(34);
        painter.setFont(font);
        double y = 120;
        painter.drawText(QPointF(0, y), QStringLiteral("Sylaby w ostatnich pięciu sesjach, najsłabsze najpierw"));
        // 70 dots per share, up to 45% of the page; counting at least one share leaves room for
        // the message of an empty chart. Four shares give 280, so the heading "Sesje" lands at 120
        // + 280 + 90 = 490.
        const double chartHeight = std::min(page.height() * 0.45, 70.0 * std::max<qsizetype>(shares.size(), 1));
        paintShares(painter, QRectF(0, y + 20, page.width(), chartHeight), shares);
        y += chartHeight + 90;
        // paintShares left its own font in the painter.
        painter.setFont(font);
        painter.drawText(QPointF(0, y), QStringLiteral("Sesje"));
        y += 50;
        for (const record::Session &s : sessions) {
            // y is the baseline of the text, so the check comes before drawing: on a page 3400
            // high the last line may sit at 3360, and the next page starts again at 50.
            if (y > page.height() - 40) {
                writer.newPage();
                y = 50;
            }
            painter.drawText(QPointF(0, y), QStringLiteral("%1    %2    %3    %4")
                                                .arg(dateText(s.when), s.set, s.step, countText(s.firstTime, s.size)));
            y += 44;
        }
        painter.end();
    }
    if (!file.commit()) {
        *error = cantWrite;
        return false;
    }
    return true;
}
