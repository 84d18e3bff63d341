/*
 * Reads the top of Qt's override cursor stack; an empty stack counts as a shown pointer.
 */
#include "support/pointer_state.h"

#include <QCursor>
#include <QGuiApplication>

namespace testsupport {

bool pointerHiddenBySystem()
{
    return QGuiApplication::overrideCursor()
        && QGuiApplication::overrideCursor()->shape() == Qt::BlankCursor;
}

} // namespace testsupport
