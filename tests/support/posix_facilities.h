#pragma once
// What only a POSIX system has, for the cases that need it: other accounts
// and the superuser's rights (pipes and links are in system_entries.h).
// One file per system: posix_facilities_unix.cpp does each;
// posix_facilities_windows.cpp reports that none can be done (the cases
// that need them are Linux-only).

#include <QString>

namespace testsupport {

// Whether this process runs with the superuser's rights.
bool runsAsSuperuser();
// Gives `path` to the account "nobody" (65534); the superuser alone can.
bool giveToNobody(const QString &path);

// While it lives, the calling thread acts without CAP_FOWNER, as an
// ordinary account would: the superuser may replace any file in a sticky
// folder, an account only its own.
class WithoutFileOwnerRight {
public:
    WithoutFileOwnerRight();
    ~WithoutFileOwnerRight();
    WithoutFileOwnerRight(const WithoutFileOwnerRight &) = delete;
    WithoutFileOwnerRight &operator=(const WithoutFileOwnerRight &) = delete;
    bool ok() const { return ok_; }

private:
    unsigned char saved_[24] {}; // the thread's capability sets as they were
    bool ok_ = false;
};

} // namespace testsupport
