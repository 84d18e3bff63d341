#include "support/posix_facilities.h"

namespace testsupport {

// Windows has no superuser of POSIX's kind and no numbered accounts; a
// thread's rights there are no capability sets.
bool runsAsSuperuser()
{
    return false;
}

bool giveToNobody(const QString &)
{
    return false;
}

WithoutFileOwnerRight::WithoutFileOwnerRight() = default;
WithoutFileOwnerRight::~WithoutFileOwnerRight() = default;

} // namespace testsupport
