#pragma once
// TANDOREL_FORWARD(library, name, arity) defines the function `name` of a library's C
// interface as a forwarder to the real function, found in `library` (a SharedLibrary) at
// the first call. The parameter and return types come from the library's own header, which
// must be included first: a wrong arity does not compile. ICU's renaming macros
// (ucnv_open -> ucnv_open_72) apply to `name` as they do at the call sites.
//
// A call the program adds to one of these libraries needs its line in the library's file
// here; without it the link fails with an undefined reference to that function.

#include <cstddef>
#include <tuple>

#include "lazy_libs/shared_library.h"

namespace tandorel::lazy_libs::detail {

template <class F>
struct Signature;
template <class R, class... A>
struct Signature<R(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
};
template <class R, class... A>
struct Signature<R(A...) noexcept> : Signature<R(A...)> {};

template <class F>
using ResultOf = typename Signature<F>::Result;
template <class F, std::size_t I>
using ArgOf = std::tuple_element_t<I, typename Signature<F>::Args>;

}  // namespace tandorel::lazy_libs::detail

#define TANDOREL_LAZY_STR_(x) #x
#define TANDOREL_LAZY_STR(x) TANDOREL_LAZY_STR_(x)
#define TANDOREL_LAZY_P(f, i) ::tandorel::lazy_libs::detail::ArgOf<decltype(f), i> a##i

#define TANDOREL_LAZY_PARAMS_0(f)
#define TANDOREL_LAZY_PARAMS_1(f) TANDOREL_LAZY_P(f, 0)
#define TANDOREL_LAZY_PARAMS_2(f) TANDOREL_LAZY_PARAMS_1(f), TANDOREL_LAZY_P(f, 1)
#define TANDOREL_LAZY_PARAMS_3(f) TANDOREL_LAZY_PARAMS_2(f), TANDOREL_LAZY_P(f, 2)
#define TANDOREL_LAZY_PARAMS_4(f) TANDOREL_LAZY_PARAMS_3(f), TANDOREL_LAZY_P(f, 3)
#define TANDOREL_LAZY_PARAMS_5(f) TANDOREL_LAZY_PARAMS_4(f), TANDOREL_LAZY_P(f, 4)
#define TANDOREL_LAZY_PARAMS_6(f) TANDOREL_LAZY_PARAMS_5(f), TANDOREL_LAZY_P(f, 5)
#define TANDOREL_LAZY_PARAMS_7(f) TANDOREL_LAZY_PARAMS_6(f), TANDOREL_LAZY_P(f, 6)
#define TANDOREL_LAZY_PARAMS_8(f) TANDOREL_LAZY_PARAMS_7(f), TANDOREL_LAZY_P(f, 7)
#define TANDOREL_LAZY_PARAMS_9(f) TANDOREL_LAZY_PARAMS_8(f), TANDOREL_LAZY_P(f, 8)
#define TANDOREL_LAZY_PARAMS_10(f) TANDOREL_LAZY_PARAMS_9(f), TANDOREL_LAZY_P(f, 9)
#define TANDOREL_LAZY_PARAMS_11(f) TANDOREL_LAZY_PARAMS_10(f), TANDOREL_LAZY_P(f, 10)
#define TANDOREL_LAZY_PARAMS_12(f) TANDOREL_LAZY_PARAMS_11(f), TANDOREL_LAZY_P(f, 11)
#define TANDOREL_LAZY_PARAMS_13(f) TANDOREL_LAZY_PARAMS_12(f), TANDOREL_LAZY_P(f, 12)

#define TANDOREL_LAZY_ARGS_0
#define TANDOREL_LAZY_ARGS_1 a0
#define TANDOREL_LAZY_ARGS_2 TANDOREL_LAZY_ARGS_1, a1
#define TANDOREL_LAZY_ARGS_3 TANDOREL_LAZY_ARGS_2, a2
#define TANDOREL_LAZY_ARGS_4 TANDOREL_LAZY_ARGS_3, a3
#define TANDOREL_LAZY_ARGS_5 TANDOREL_LAZY_ARGS_4, a4
#define TANDOREL_LAZY_ARGS_6 TANDOREL_LAZY_ARGS_5, a5
#define TANDOREL_LAZY_ARGS_7 TANDOREL_LAZY_ARGS_6, a6
#define TANDOREL_LAZY_ARGS_8 TANDOREL_LAZY_ARGS_7, a7
#define TANDOREL_LAZY_ARGS_9 TANDOREL_LAZY_ARGS_8, a8
#define TANDOREL_LAZY_ARGS_10 TANDOREL_LAZY_ARGS_9, a9
#define TANDOREL_LAZY_ARGS_11 TANDOREL_LAZY_ARGS_10, a10
#define TANDOREL_LAZY_ARGS_12 TANDOREL_LAZY_ARGS_11, a11
#define TANDOREL_LAZY_ARGS_13 TANDOREL_LAZY_ARGS_12, a12

#define TANDOREL_FORWARD(library, name, arity)                                                 \
    extern "C" ::tandorel::lazy_libs::detail::ResultOf<decltype(name)> name(                   \
        TANDOREL_LAZY_PARAMS_##arity(name)) {                                                  \
        static const auto real = (library).function<decltype(&name)>(TANDOREL_LAZY_STR(name)); \
        return real(TANDOREL_LAZY_ARGS_##arity);                                               \
    }
