#pragma once
// A function of a library opened with dlopen, by name.

#include <dlfcn.h>

namespace platform {

// Sets `fn` to the function `name` of `lib`; false when it has none.
template<typename F>
bool resolveSymbol(void *lib, F &fn, const char *name)
{
    fn = reinterpret_cast<F>(::dlsym(lib, name));
    return fn != nullptr;
}

} // namespace platform
