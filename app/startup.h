#pragma once
// Start-up of the program: its title, the three windows in their order, and
// the event loop.

// Makes the compiled-in resources (designs, icon, picture) available.
void kirelaInitResources();

// Names the application and gives it its icon. Needs a QApplication.
void initApplication();

// Creates the main window, the settings dialog and the about window, in this
// order, all hidden. A bad name in the default folder ends the process here.
void createWindows();

// Places the main window centred on the desktop and shows it.
void showMainWindow();

// Destroys the three windows and resets the shared state (tests only).
void destroyWindows();

// The whole program; returns its exit status.
int runKirela(int argc, char **argv);
