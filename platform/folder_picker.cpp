#include "platform/folder_picker.h"

#include <QFileDialog>

namespace platform {

namespace {
FolderPickerHook &hook()
{
    static FolderPickerHook h;
    return h;
}
} // namespace

void setFolderPickerHook(FolderPickerHook h)
{
    hook() = std::move(h);
}

QString pickFolder(QWidget *parent, const QString &start)
{
    if (hook()) {
        FolderPickerHook h = hook();
        return h(start);
    }
    // The picker shows hidden folders only when the user asks it to.
    return QFileDialog::getExistingDirectory(parent, QString(), start, QFileDialog::ShowDirsOnly);
}

} // namespace platform
