// The scan of the syllable folder that runs whenever the settings dialog's
// folder text changes.

#include "folder/scan.h"
#include "platform/messages.h"
#include "settings/u_parametry.h"

#include <QLabel>
#include <QPushButton>

namespace {
const QString AppTitle = QStringLiteral("Kirela");
}

folder::NameCheck TFParametry::CheckFileNames() const
{
    return folder::checkNames(*FileListBox1->recordings(), FileListBox1->notUtf8());
}

void TFParametry::DEKatalogChange(QObject *)
{
    // Comes before announce(), because boardSettings() hands over the recordings this list holds
    // at that moment. The same folder again keeps the entries without a new read.
    FileListBox1->setFolder(DEKatalog->text());
    announce();

    const folder::NameCheck check = CheckFileNames();
    if (!check.pass) {
        platform::showMessage(AppTitle, folder::offenceMessage(check.kind, check.name),
                              platform::MessageIcon::Error);
        platform::endProcess(0);
    }

    const int count = FileListBox1->count();
    LCount->setText(folder::countCaption(count));
    LCount->adjustSize();

    // With no recordings syllableDir_ keeps the last accepted folder, yet folderChanged() still
    // goes out so that the board follows the empty list.
    if (count == 0) {
        ListBox1->clear();
        platform::showMessage(platform::standardErrorTitle(), folder::noRecordingsMessage(),
                              platform::MessageIcon::Error);
        BOK->setEnabled(false);
        emit folderChanged(boardSettings());
        return;
    }

    BOK->setEnabled(true);
    // Set before folderChanged(), since boardSettings() copies syllableDir_ into the value it
    // sends.
    syllableDir_ = platform::nativePath(FileListBox1->folder()) + folder::Delimiter;
    ListBox1->setEntries(FileListBox1->recordings());
    emit folderChanged(boardSettings());
    // Ten or more recordings only bring a warning, after the board has been told; the folder stays
    // accepted and OK enabled.
    if (count > 9)
        platform::showMessage(AppTitle, folder::tooManyMessage(), platform::MessageIcon::Warning);
}
