/*
 * Asks the kernel directly about the superuser's rights, file ownership and one capability, which
 * a scoped object drops and later puts back.
 */
#include "support/posix_facilities.h"

#include <QFile>

#include <cstring>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

bool runsAsSuperuser()
{
    return ::geteuid() == 0;
}

bool giveToNobody(const QString &path)
{
    return ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}

namespace {

__user_cap_header_struct capHeader()
{
    // Process id 0 means the calling thread.
    return {_LINUX_CAPABILITY_VERSION_3, 0};
}

} // namespace

// The header's saved_ has 24 bytes: two sets of three 32-bit words.
static_assert(sizeof(__user_cap_data_struct[_LINUX_CAPABILITY_U32S_3]) <= 24);

WithoutFileOwnerRight::WithoutFileOwnerRight()
{
    __user_cap_header_struct header = capHeader();
    __user_cap_data_struct saved[_LINUX_CAPABILITY_U32S_3] {};
    if (::syscall(SYS_capget, &header, saved) != 0)
        return;
    std::memcpy(saved_, saved, sizeof saved);
    __user_cap_data_struct less[_LINUX_CAPABILITY_U32S_3];
    std::memcpy(less, saved, sizeof less);
    // Only the effective bit goes; the permitted one stays, so the destructor can raise it again.
    // CAP_FOWNER is 3, so this clears bit 3 of word 0.
    less[CAP_FOWNER / 32].effective &= ~(1U << (CAP_FOWNER % 32));
    ok_ = ::syscall(SYS_capset, &header, less) == 0;
}

WithoutFileOwnerRight::~WithoutFileOwnerRight()
{
    if (!ok_)
        return;
    __user_cap_header_struct header = capHeader();
    __user_cap_data_struct saved[_LINUX_CAPABILITY_U32S_3];
    std::memcpy(saved, saved_, sizeof saved);
    ::syscall(SYS_capset, &header, saved);
}

} // namespace testsupport
