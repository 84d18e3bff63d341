#pragma once
// Greying a group of menu items at once.

#include <initializer_list>

class QAction;
class QMenuBar;

// Enables or disables the items together. An item of the bar itself (a
// command or a menu's title) tells the bar of its change, and the bar then
// lays out all its titles again, one change after another, although no
// title changes its size. Here the bar is spared those layouts and paints
// again, once, the titles that changed; what it shows is the same. A bar the
// desktop shows itself (a global menu) is told of every change as usual.
void setMenuItemsEnabled(QMenuBar *bar, std::initializer_list<QAction *> items, bool enabled);
