#pragma once
// KIRELA_ASAN is defined when the test is built with AddressSanitizer
// (GCC says so with __SANITIZE_ADDRESS__, clang through __has_feature).

#if defined(__SANITIZE_ADDRESS__)
#define KIRELA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIRELA_ASAN 1
#endif
#endif
