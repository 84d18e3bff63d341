#pragma once
// What the board needs of the settings, as one plain value. The settings
// dialog's controls stay the store of the settings; the dialog hands this
// value over whenever one of them changes, and the board keeps the last one.

#include <QString>

#include <cstdint>
#include <memory>

namespace folder {
class Recordings;
}

struct BoardSettings {
    // "wyłącz głos": no recording is played.
    bool voiceOff = false;
    // The replay button shows at the end of a presentation's lock.
    bool replayButton = true;
    // Colour of the presented syllable, 24 bits, blue-green-red (red low);
    // it changes only when the dialog is confirmed.
    std::uint32_t colour = 0;
    // The tiles' letter size in points and the letters' font, as the size
    // and font options last pushed them; 0 and empty until they have.
    int letterPoints = 0;
    QString fontName;
    // The syllable folder with a trailing delimiter, and its recordings.
    QString syllableDir;
    std::shared_ptr<const folder::Recordings> recordings;
};
