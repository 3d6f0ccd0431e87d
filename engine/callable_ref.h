#pragma once
// A borrowed callable: the callee's address and a function that calls it. Passing one copies
// two pointers and calling it is one indirect call, where a std::function would copy its
// target in and be torn down again on every pass. The callee must outlive every call, so
// take one as a parameter and never keep it.

#include <memory>
#include <type_traits>
#include <utility>

namespace Lnt4Lib {

template <typename Signature>
class CallableRef;

template <typename R, typename... Args>
class CallableRef<R(Args...)> {
public:
    template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, CallableRef> &&
             std::is_invocable_r_v<R, F&, Args...>)
        // Implicit, so that a lambda passes where a CallableRef is asked for.
        CallableRef(F&& callable)
    noexcept
        : callee(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
          call([](void* c, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(c))(std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return call(callee, std::forward<Args>(args)...); }

private:
    void* callee;
    R (*call)(void*, Args...);
};

}  // namespace Lnt4Lib
