#pragma once
// The one reader of the board's tables: each step of a table is a short
// text ("tile 2 left", "tick1", "step W", "key Down", "touch tile 3", ...)
// done on the main window as a person or the event loop would do it. A
// step that is not known, or a check that fails ("heard 2", "framed 5",
// "presented BA"), fails the test; the caller looks at
// QTest::currentTestFailed() after each step.

#include <QMap>
#include <QPoint>
#include <QString>

class QPointingDevice;

namespace testsupport {

class RecordingOutput;

class BoardSteps {
public:
    // `workingFolder` holds the folders that "folder NAME" chooses (below
    // its Zasoby); `sound` is the output whose playbacks "heard N" counts.
    BoardSteps(QString workingFolder, const RecordingOutput *sound)
        : workingFolder_(std::move(workingFolder)), sound_(sound)
    {
    }

    void run(const QString &step);

    // The step's title for its one-letter name in the tables ("P", "W",
    // "C", "S"); a longer name is the title itself.
    static QString stepTitle(const QString &name);
    // The step in use, by its one-letter name.
    static QString stepLetter();

private:
    QString workingFolder_;
    const RecordingOutput *sound_;
    QMap<int, QPoint> fingers_;
};

// Calls `handler` as the event loop would call a timer's: only while the
// timer runs.
template <typename Timer, typename Handler>
void tick(Timer *timer, Handler handler)
{
    if (timer->isActive())
        handler();
}

} // namespace testsupport
