// Choice between two values by the polarity of each transition (+1 rising,
// -1 falling), made by arithmetic rather than a branch.
#pragma once

#include "kernels/dyn_array.h"

namespace quillet {

// One choice: (polarity * (a - b) + (a + b)) * 0.5, one rounded operation at
// a time, with a = valueIfRising and b = valueIfFalling. The C++ API makes
// its choices of the computation's levels with it too.
inline double polaritySelect(double polarity, double valueIfRising, double valueIfFalling) {
    return (polarity * (valueIfRising - valueIfFalling) + (valueIfRising + valueIfFalling)) * 0.5;
}

// values(i) = (polarity(i) * (a - b) + (a + b)) * 0.5, one rounded operation
// at a time, with a = valueIfRising(i) and b = valueIfFalling(i). +1 gives a
// and -1 gives b up to rounding (a tiny a next to a large b comes out as 0);
// 0 gives the midpoint. values is resized to the length of polarity and may
// be one of the inputs. Different lengths fail the size-equality check.
void polaritySelect(const CallContext* ctx, const DynArray<double>* polarity, const DynArray<double>* valueIfRising,
                    const DynArray<double>* valueIfFalling, DynArray<double>* values);

// The same formula with the two candidates fixed for every element.
void polaritySelect(const CallContext* ctx, const DynArray<double>* polarity, double valueIfRising,
                    double valueIfFalling, DynArray<double>* values);

}  // namespace quillet
