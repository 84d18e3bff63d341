#pragma once
// The commands of "Zestawy" that take a set out of the program ("Drukuj
// karty…", "Eksportuj zestaw…", "Importuj zestaw…") and the record of
// "Ćwiczenie" ("Dziennik…").

#include "platform/test_hook.h"

#include <QString>

class QWidget;
class RecordKeeper;
class TFOperacje;

namespace materials {

// Adds the commands to "Zestawy" and wires them.
void connectMaterialsMenu(TFOperacje *window);
// Adds "Dziennik…" to "Ćwiczenie" and hands the board's rounds to the
// record; the child named by "--child NAME" is chosen. Once the board
// exists.
void connectRecord(TFOperacje *window);

// The name of a file to write (`save`) or read, asked with the file dialog
// from `proposed`; empty when the user cancels. Tests put a hook in its place.
struct FileQuestion {
    bool save;
    QString caption;
    QString proposed;
    QString filter;
};
using FileQuestionHook = platform::TestHook<QString(const FileQuestion &)>::Function;
void setFileQuestionHook(FileQuestionHook hook);
QString askFile(QWidget *parent, const FileQuestion &question);

// Opens a written file in the desktop's default viewer, without waiting.
void openInViewer(const QString &path);

// The font of the syllables as chosen in "Ustawienia".
QString chosenFontFamily();

// The record's keeper of the window, once connectRecord() has run.
RecordKeeper *recordKeeper();

} // namespace materials
