#pragma once
// Whether this test program runs under AddressSanitizer or ThreadSanitizer. There, each
// instrumented access costs several times its plain one, so a test whose size is not what it
// checks takes a smaller input; the default tree runs the full one. (g++ names the
// sanitizers by macros, clang by features.)

namespace lnt4test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool Sanitized = true;
#else
inline constexpr bool Sanitized = false;
#endif
#else
inline constexpr bool Sanitized = false;
#endif

}  // namespace lnt4test
