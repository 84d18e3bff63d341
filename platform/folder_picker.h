#pragma once
// The platform's folder picker. Tests put a hook in its place, so that they
// can answer it without a person.

#include <QString>
#include <functional>

class QWidget;

namespace platform {

// Lets the user choose a folder, starting at `start` when it is not empty.
// Returns the chosen folder's path, or the empty text when nothing was
// chosen.
QString pickFolder(QWidget *parent, const QString &start);

// While a hook is set, pickFolder calls it instead of showing the picker.
using FolderPickerHook = std::function<QString(const QString &start)>;
void setFolderPickerHook(FolderPickerHook hook);

} // namespace platform
