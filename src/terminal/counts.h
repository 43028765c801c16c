// Count arithmetic that saturates instead of wrapping, so that a huge count
// (a repeat count, a number in a terminal description) can never turn into
// its own opposite.
#pragma once

#include <climits>

namespace qe {

// INT_MIN has no opposite: the opposite command gets INT_MAX.
inline constexpr int negated_count(int n) { return n == INT_MIN ? INT_MAX : -n; }
inline constexpr int saturating_add(int a, int b) {
    long long s = static_cast<long long>(a) + b;
    return s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : static_cast<int>(s);
}
inline constexpr int saturating_mul(int a, int b) {
    long long s = static_cast<long long>(a) * b;
    return s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : static_cast<int>(s);
}

}  // namespace qe
