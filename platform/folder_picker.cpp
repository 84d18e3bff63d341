#include "platform/folder_picker.h"

#include <QFileDialog>

namespace platform {

namespace {
TestHook<QString(const QString &)> pickerHook;
} // namespace

void setFolderPickerHook(FolderPickerHook hook)
{
    pickerHook.set(std::move(hook));
}

QString pickFolder(QWidget *parent, const QString &start)
{
    if (pickerHook)
        return pickerHook(start);
    // The picker shows hidden folders only when the user asks it to.
    return QFileDialog::getExistingDirectory(parent, QString(), start, QFileDialog::ShowDirsOnly);
}

} // namespace platform
