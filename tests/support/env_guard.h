#pragma once
// An environment variable as it was when the guard was made, put back when
// the guard goes: a test points it elsewhere meanwhile.

#include <QByteArray>
#include <QtGlobal>

namespace testsupport {

class EnvGuard {
public:
    explicit EnvGuard(const char *name) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {}
    ~EnvGuard()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    EnvGuard(const EnvGuard &) = delete;
    EnvGuard &operator=(const EnvGuard &) = delete;

private:
    const char *name_;
    bool had_;
    QByteArray old_;
};

} // namespace testsupport
