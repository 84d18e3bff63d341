#pragma once
// Start-up of the program: its title, the three windows in their order, and
// the event loop.

#include "board/adjustments.h"

#include <QString>

#include <memory>

class QApplication;

// Makes the compiled-in resources (designs, icon, picture) available.
void kirelaInitResources();

// Qt's own Polish texts (the folder picker, the standard buttons), whatever
// the user's locale, from Qt's translations or from `folder`. Without the
// file nothing changes. Returns whether they were installed.
bool loadQtTranslations();
bool loadQtTranslations(const QString &folder);

// Names the application, gives it its icon and installs Qt's Polish texts.
// Needs a QApplication.
void initApplication();

// The application object as the program makes it: the resources, the
// object itself, then initApplication(). `argc` must outlive the object.
std::unique_ptr<QApplication> startApplication(int &argc, char **argv);

// Creates the main window, the settings dialog and the about window, in this
// order, all hidden. `startFolder`, when given, takes the place of the
// default folder (see app::setStartFolder). A bad name in the folder ends
// the process here. `adjustments` fit the board to a child (the command
// line's options).
void createWindows(const QString &startFolder = QString(),
                   const BoardAdjustments &adjustments = BoardAdjustments());

// Places the main window centred on the desktop and shows it.
void showMainWindow();

// Destroys the three windows (tests only).
void destroyWindows();

// The whole program, starting with `startFolder` (empty: the default
// folder); returns its exit status.
int runKirela(int argc, char **argv, const QString &startFolder = QString(),
              const BoardAdjustments &adjustments = BoardAdjustments());
