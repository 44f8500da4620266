// Processor features for the hot pixel loops. Loops built for AVX2 keep the same operations in the same
// order as their SSE2 forms (no FMA anywhere: -ffp-contract=off and no -mfma), so every result is the
// same on either path; only the width of the registers changes.
#pragma once

namespace pixcore {

inline bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

}  // namespace pixcore
