/*
 * Slides a window as long as the word over the lower-cased typing: after "xkirela" the "x" is
 * dropped and "kirela" matches.
 */
#include "app/key_word.h"

namespace app {

KeyWord::KeyWord(QString word) : word_(std::move(word).toLower()) {}

bool KeyWord::typed(const QString &text)
{
    if (word_.isEmpty())
        return false;
    recent_ += text.toLower();
    if (recent_.size() > word_.size())
        recent_.remove(0, recent_.size() - word_.size());
    if (recent_ != word_)
        return false;
    recent_.clear();
    return true;
}

} // namespace app
