#pragma once
// Menu items that tell a screen reader why they are greyed. Qt's own
// accessible menu item has no description; an item whose dynamic property
// AccessibleDescription is set gets an accessible interface of its own that
// gives that text as its description and is otherwise a menu item as Qt's.

#include <QString>

class QAction;

// The dynamic property of an item that holds its accessible description.
extern const char *const AccessibleDescription;

// Installs the interface for such items (once for the process).
void installDescribedItems();

// Sets `item`'s accessible description and tells the screen reader.
void setAccessibleDescription(QAction *item, const QString &description);
