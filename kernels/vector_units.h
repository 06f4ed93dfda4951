// Which forms of the kernels may run. On x86-64 (QUILLET_X86_FORMS) the
// assembly forms run, and the AVX2 forms where the processor has AVX2; other
// targets take the portable forms, and so does the sanitizer build
// (QUILLET_PORTABLE), whose tests then cover those forms too: the sanitizers
// cannot see inside inline assembly.
#pragma once

#if defined(__x86_64__) && !defined(QUILLET_PORTABLE)
#define QUILLET_X86_FORMS 1
#endif

namespace quillet {

#ifdef QUILLET_X86_FORMS
inline bool hasAvx2() {
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return has;
}
#endif

}  // namespace quillet
