#pragma once
// The platform's folder picker. Tests put a hook in its place, so that they
// can answer it without a person.

#include "platform/test_hook.h"

#include <QString>

class QWidget;

namespace platform {

// Lets the user choose a folder, starting at `start` when it is not empty.
// Returns the chosen folder's path, or the empty text when nothing was
// chosen.
QString pickFolder(QWidget *parent, const QString &start);

// While a hook is set, pickFolder calls it instead of showing the picker.
using FolderPickerHook = TestHook<QString(const QString &start)>::Function;
void setFolderPickerHook(FolderPickerHook hook);

} // namespace platform
