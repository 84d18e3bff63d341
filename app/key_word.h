#pragma once
// A word typed on the keyboard, watched for among every key typed: the way
// an adult leaves the child lock ("kirela"), which a child pressing keys at
// random is most unlikely to hit.

#include <QString>

namespace app {

class KeyWord {
public:
    explicit KeyWord(QString word);

    // The text of one key press (empty for keys that type nothing, which
    // leave the word as it was). Returns true when it completes the word,
    // letter case ignored; the word must then be typed whole again.
    bool typed(const QString &text);
    void clear() { recent_.clear(); }

private:
    QString word_;
    QString recent_;
};

} // namespace app
