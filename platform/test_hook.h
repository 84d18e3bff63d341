#pragma once
// The one way a test puts its own function in place of a piece of the
// platform that a test cannot run (a message window, the folder picker, the
// browser's look-up, the start of a process). The real code asks the hook
// first:
//
//     namespace { TestHook<QString(const QString &)> pickerHook; }
//     void setFolderPickerHook(FolderPickerHook h) { pickerHook.set(std::move(h)); }
//     QString pickFolder(...) { if (pickerHook) return pickerHook(start); ... }
//
// The hook is called through a copy of itself, so that it may replace or
// clear itself while it runs. Hooks are set and called on one thread.

#include <functional>
#include <utility>

namespace platform {

template <typename Signature>
class TestHook {
public:
    using Function = std::function<Signature>;

    void set(Function function) { function_ = std::move(function); }
    explicit operator bool() const { return bool(function_); }

    template <typename... Args>
    decltype(auto) operator()(Args &&...args) const
    {
        const Function call = function_;
        return call(std::forward<Args>(args)...);
    }

private:
    Function function_;
};

} // namespace platform
