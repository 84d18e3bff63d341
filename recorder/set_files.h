#pragma once
// The recorder's folders on disk where the systems differ: one call each,
// and a file per system behind them.

#include <QString>

namespace recorder {

// Something (a folder, a file, a link) has the name `path`.
bool pathTaken(const QString &path);

// A folder of our own that lives while this object does: made in `parent`
// as `prefix` followed by six random characters, held (locked) by this
// process until the object ends, and then removed with everything in it.
// Another process's removeUnheld() passes over it while it is held; a
// process that is killed lets go of it.
class HeldFolder {
public:
    // `mode`: the new folder's permissions, whatever the umask.
    HeldFolder(const QString &parent, const QString &prefix, int mode);
    ~HeldFolder();
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    // The folder was made and is held.
    bool isValid() const { return handle_ >= 0; }
    // Empty when it could not be made.
    QString path() const { return path_; }

    // Puts this folder in the place of `target` (a sibling of it), in one
    // step: at any moment `target` is either its old folder or this one,
    // whole. With `replace`, a real folder there is swapped out (it then
    // lies at path() and goes with this object), and anything else there
    // fails the move; without it, the place must be free (Taken when not).
    enum class Move { Done, Taken, Failed };
    Move moveTo(const QString &target, bool replace);

private:
    QString path_;
    // What holds it: a descriptor (POSIX) or a lock (Windows).
    int handle_ = -1;
    void *lock_ = nullptr;
};

// Removes every folder directly in `parent` whose name begins with
// `prefix` and that no process holds as a HeldFolder: what a process that
// was killed left behind.
void removeUnheld(const QString &parent, const QString &prefix);

// Gives the recording at `source` a second name `target` (a new name in
// the same file system) without copying it; false when the system cannot.
bool linkRecording(const QString &source, const QString &target);

} // namespace recorder
