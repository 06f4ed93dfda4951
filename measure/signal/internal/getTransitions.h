// The complete transitions of a two-level waveform: polarity, reference-level
// crossing instants, durations and slew rates.
#pragma once

#include "kernels/dyn_array.h"

namespace quillet {

// Eight 1-D columns of m elements, element k describing transition k in
// order of time. Positions are 1-based, held as doubles.
struct Transitions {
    DynArray<double>* durations;        // last minus first reference crossing
    DynArray<double>* polarity;         // +1 rising, -1 falling
    DynArray<double>* slewRates;        // (endRef - startRef) / duration
    DynArray<double>* midCrossTimes;
    DynArray<double>* lowerCrossTimes;
    DynArray<double>* upperCrossTimes;
    DynArray<double>* preStateIndex;    // last state sample before the transition
    DynArray<double>* postStateIndex;   // first state sample after it
};

// Creates the eight fields empty, each registered when `registerFields` is set.
void transitionsInit(const CallContext* ctx, Transitions* transitions, bool registerFields);
void transitionsFree(Transitions* transitions);

// A state sample lies strictly below lowerStateBound or strictly above
// upperStateBound (NaN never does). Each pair of consecutive state samples
// a, b with x(a) < lowerStateBound and x(b) > upperStateBound is a rising
// transition, with x(a) > upperStateBound and x(b) < lowerStateBound a
// falling one; its polarity is 2 * [x(a) < lowerStateBound] - 1. Within a..b:
//   middle: first p in a .. b-1, rising x(p) <= midRef < x(p+1), falling
//           x(p) >= midRef > x(p+1);
//   start:  last p in a .. pMid+1, rising x(p) < startRef, falling
//           x(p) >= startRef;
//   end:    first q in pMid .. b, rising x(q) > endRef, falling
//           x(q) < endRef; pEnd = q - 1;
// startRef and endRef are polaritySelect(polarity, lowerRef, upperRef) and
// the other way round. The instants are linterp between each kept position
// and the next. A search that finds nothing fails the subscripted-assignment
// size check; a position outside x or t fails the index check.
void getTransitions(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* t,
                    double upperStateBound, double lowerStateBound, double upperRef, double midRef,
                    double lowerRef, Transitions* transitions);

}  // namespace quillet
