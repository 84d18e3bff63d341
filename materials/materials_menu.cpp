/*
 * Adds the set and record commands to the window's menus and carries them out. Each set command
 * asks for a file name, then does its slow work on a worker thread and comes back to the event
 * loop to report an error, open the result or select the new set. Every file question goes through
 * ask(), so one hook can answer them all without a dialog. The record's keeper sits in a guarded
 * pointer that is null until connectRecord() runs. Folder and font are read from the settings
 * form, with fallbacks while that form does not exist.
 */
#include "materials/materials_menu.h"

#include "app/sets_menu.h"
#include "app/command_line.h"
#include "app/u_operacje.h"
#include "board/board.h"
#include "materials/u_dziennik.h"
#include "folder/sets.h"
#include "materials/card_pdf.h"
#include "materials/set_file.h"
#include "platform/browser.h"
#include "platform/messages.h"
#include "settings/u_parametry.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <functional>
#include <memory>

namespace materials {

namespace {

platform::TestHook<QString(const FileQuestion &)> fileQuestionHook;

// A QPointer turns null by itself when the keeper is destroyed, so recordKeeper() then hands out
// null and not a dangling pointer.
QPointer<RecordKeeper> keeper;

QString ask(QWidget *parent, const FileQuestion &q)
{
    if (fileQuestionHook)
        return fileQuestionHook(q);
    return q.save ? QFileDialog::getSaveFileName(parent, q.caption, q.proposed, q.filter)
                  : QFileDialog::getOpenFileName(parent, q.caption, q.proposed, q.filter);
}

QString documentsFolder()
{
    // writableLocation() is empty when the system names no documents folder; the home folder then
    // keeps the proposed path absolute.
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return docs.isEmpty() ? QDir::homePath() : docs;
}

// The folder the board reads now.
QString folderInUse()
{
    return FParametry ? FParametry->DEKatalog->text() : QString();
}

// The name of a folder for a file proposed from it.
QString setName(const QString &folderText)
{
    // cleanPath() drops a trailing slash, which would leave fileName() empty: "/sets/ma/" gives
    // "ma". An empty path or "/" has no last part and falls back to "zestaw".
    const QString name = QFileInfo(QDir::cleanPath(folderText)).fileName();
    return name.isEmpty() ? QStringLiteral("zestaw") : name;
}

void showError(const QString &text)
{
    platform::showMessage(QStringLiteral("Kirela"), text, platform::MessageIcon::Error);
}

QAction *addCommand(TFOperacje *window, const char *name, const QString &text)
{
    // The window owns the action, so it is freed with it; the object name gives findChild() a
    // handle that does not depend on the visible Polish text.
    auto *action = new QAction(text, window);
    action->setObjectName(QString::fromLatin1(name));
    window->Zestawy->addSetCommand(action);
    return action;
}

// Runs `work` beside the event loop, then `then` on it with the outcome.
void inBackground(QObject *context, std::function<setfile::Imported()> work,
                  std::function<void(const setfile::Imported &)> then)
{
    // Both lambdas share this block, so it lives as long as either needs it. The worker fills it
    // before finished() is emitted and `then` reads it afterwards, so it needs no lock.
    const auto outcome = std::make_shared<setfile::Imported>();
    QThread *worker = QThread::create([outcome, work] { *outcome = work(); });
    // The thread object has no parent; this is what frees it.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // With `context` as receiver the call is queued to the thread `context` lives in, where
    // widgets may be touched, and it is dropped if `context` is destroyed first.
    QObject::connect(worker, &QThread::finished, context, [outcome, then] { then(*outcome); });
    worker->start();
}

void exportSet(TFOperacje *window)
{
    // Read here because a widget may not be read from the worker; the worker gets its own copy of
    // the text.
    const QString folder = folderInUse();
    QString path = ask(window, {true, QStringLiteral("Eksportuj zestaw"),
                                documentsFolder() + QLatin1Char('/') + setName(folder) + QStringLiteral(".kirela"),
                                QStringLiteral("Zestaw Kireli (*.kirela)")});
    if (path.isEmpty())
        return;
    // Only a name without any extension gets one: "ma" becomes "ma.kirela", while "ma.zip" stays
    // as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".kirela");
    inBackground(
        window,
        [folder, path] {
            setfile::Imported done;
            done.ok = setfile::exportSet(folder, path, &done.error);
            return done;
        },
        [](const setfile::Imported &done) {
            if (!done.ok)
                showError(done.error);
        });
}

void importSet(TFOperacje *window)
{
    const QString path = ask(window, {false, QStringLiteral("Importuj zestaw"), documentsFolder(),
                                      QStringLiteral("Zestaw Kireli (*.kirela)")});
    if (path.isEmpty())
        return;
    const QString sets = folder::userSetsFolder();
    inBackground(
        window, [path, sets] { return setfile::importSet(path, sets); },
        [window](const setfile::Imported &done) {
            if (!done.ok) {
                showError(done.error);
                return;
            }
            // The new set is in "Moje zestawy" and in use, as one chosen there.
            window->Zestawy->userMenu();
            window->Zestawy->refreshUserSets();
            window->ZestawyFolderChosen(done.folder);
        });
}

void printCards(TFOperacje *window)
{
    QString problem;
    // An empty list means the folder cannot be printed, with the reason in `problem`. Asked before
    // the file dialog, so that nobody picks a name for nothing.
    const QStringList syllables = cards::folderSyllables(folderInUse(), &problem);
    if (syllables.isEmpty()) {
        showError(problem);
        return;
    }
    QString path = ask(window, {true, QStringLiteral("Drukuj karty"),
                                documentsFolder() + QStringLiteral("/karty ") + setName(folderInUse())
                                    + QStringLiteral(".pdf"),
                                QStringLiteral("PDF (*.pdf)")});
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    // The painting runs beside the event loop; the viewer opens when it ends.
    const QString family = chosenFontFamily();
    struct Outcome {
        bool ok = false;
        QString error;
    };
    const auto outcome = std::make_shared<Outcome>();
    // Captures by value: the worker has its own copies of the path, syllables and font name and
    // touches no widget. `outcome` is the one thing shared, written before finished() and read
    // after it.
    QThread *worker = QThread::create([=] {
        outcome->ok = cards::writeCardsPdf(path, syllables, family, cards::systemRandom(),
                                           &outcome->error);
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // `path` was copied after ".pdf" was added, so the viewer opens the very file that was
    // written.
    QObject::connect(worker, &QThread::finished, window, [=] {
        if (outcome->ok)
            openInViewer(path);
        else
            showError(outcome->error);
    });
    worker->start();
}

} // namespace

QString askFile(QWidget *parent, const FileQuestion &question)
{
    return ask(parent, question);
}

RecordKeeper *recordKeeper()
{
    return keeper;
}

void connectRecord(TFOperacje *window)
{
    // Comes first because the connection and the menu action below both use the keeper.
    keeper = new RecordKeeper(window);
    // mid(1) drops the program's own name from the arguments.
    keeper->setChild(cli::childFor(QCoreApplication::arguments().mid(1)));
    QObject::connect(window->board(), &Board::roundEnded, keeper, &RecordKeeper::roundEnded);
    window->MenuCwiczenie->addSeparator();
    auto *open = new QAction(QStringLiteral("Dziennik…"), window);
    open->setObjectName(QStringLiteral("Dziennik"));
    window->MenuCwiczenie->addAction(open);
    QObject::connect(open, &QAction::triggered, window, [window] {
        // The form is made at the first opening and kept for the next. Nothing here stores the new
        // form, so the lines below rely on its constructor to set FDziennik.
        if (!FDziennik)
            new TFDziennik(keeper, window);
        FDziennik->refresh();
        // exec() returns only when the form is closed, so the board is told after that and not
        // while the form is up.
        FDziennik->exec();
        window->board()->DialogClosed();
    });
}

void setFileQuestionHook(FileQuestionHook hook)
{
    fileQuestionHook.set(std::move(hook));
}

void openInViewer(const QString &path)
{
    // The desktop's own opener, as for the web page; Qt's when none is found.
    const platform::BrowserCommand opener = platform::defaultBrowser();
    QString error;
    // `error` is not shown: a failed start just falls through to Qt's opener. The path is one list
    // item, so the space in "karty ma.pdf" needs no quoting.
    if (!opener.path.isEmpty() && platform::startDetached(opener.path, {path}, &error))
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString chosenFontFamily()
{
    // Arial stands both for a settings form that does not exist yet and for one where neither of
    // these two buttons is checked.
    if (FParametry) {
        if (FParametry->RBTimesNewRoman->isChecked())
            return QStringLiteral("Times New Roman");
        if (FParametry->RBVerdana->isChecked())
            return QStringLiteral("Verdana");
    }
    return QStringLiteral("Arial");
}

void connectMaterialsMenu(TFOperacje *window)
{
    // The window is also the receiver of these connections, so they end with it and the captured
    // pointer is not used after that.
    QAction *print = addCommand(window, "DrukujKarty", QStringLiteral("Drukuj karty…"));
    QObject::connect(print, &QAction::triggered, window, [window] { printCards(window); });
    QAction *exporting = addCommand(window, "EksportujZestaw", QStringLiteral("Eksportuj zestaw…"));
    QObject::connect(exporting, &QAction::triggered, window, [window] { exportSet(window); });
    QAction *importing = addCommand(window, "ImportujZestaw", QStringLiteral("Importuj zestaw…"));
    QObject::connect(importing, &QAction::triggered, window, [window] { importSet(window); });
}

} // namespace materials
