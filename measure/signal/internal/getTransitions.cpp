/*
 * Turns a sampled waveform into columns that describe its transitions. pairStateSamples runs first
 * and fixes their number, positions and polarity. The start and end levels are then chosen by
 * polarity, searchCrossings finds the sample pair around each level, and crossingInstants
 * interpolates the times from which durations and slew rates follow. The stages share one
 * CrossingScratch and must keep this order, since each reads columns the one before it filled.
 */
#include "measure/signal/internal/getTransitions.h"

#include "measure/signal/internal/linterp.h"
#include "measure/signal/internal/polaritySelect.h"
#include "measure/src/transition_values.h"
#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

// Scratch of the crossing searches: the three kept positions of each
// transition, and the operands of one linterp evaluation at a time.
struct CrossingScratch {
    // For each transition, the 1-based position p of the sample before a crossing; interpolation
    // then runs between p and p + 1.
    DynArray<int32_t>* pMid;
    DynArray<int32_t>* pStart;
    DynArray<int32_t>* pEnd;
    DynArray<double>* startRef;
    DynArray<double>* endRef;
    // These five operand columns are overwritten by each crossingInstants call, so nothing in them
    // lasts from one crossing to the next.
    DynArray<double>* t1;
    DynArray<double>* t2;
    DynArray<double>* x1;
    DynArray<double>* x2;
    DynArray<double>* level;
    DynArray<double>* startInstant;
    DynArray<double>* endInstant;
};

void scratchInit(const CallContext* ctx, CrossingScratch* s) {
    dynArrayInit(ctx, &s->pMid, 1, true);
    dynArrayInit(ctx, &s->pStart, 1, true);
    dynArrayInit(ctx, &s->pEnd, 1, true);
    dynArrayInit(ctx, &s->startRef, 1, true);
    dynArrayInit(ctx, &s->endRef, 1, true);
    dynArrayInit(ctx, &s->t1, 1, true);
    dynArrayInit(ctx, &s->t2, 1, true);
    dynArrayInit(ctx, &s->x1, 1, true);
    dynArrayInit(ctx, &s->x2, 1, true);
    dynArrayInit(ctx, &s->level, 1, true);
    dynArrayInit(ctx, &s->startInstant, 1, true);
    dynArrayInit(ctx, &s->endInstant, 1, true);
}

// Releases the columns in the reverse of the order in which scratchInit creates them.
void scratchFree(CrossingScratch* s) {
    dynArrayFree(&s->endInstant);
    dynArrayFree(&s->startInstant);
    dynArrayFree(&s->level);
    dynArrayFree(&s->x2);
    dynArrayFree(&s->x1);
    dynArrayFree(&s->t2);
    dynArrayFree(&s->t1);
    dynArrayFree(&s->endRef);
    dynArrayFree(&s->startRef);
    dynArrayFree(&s->pEnd);
    dynArrayFree(&s->pStart);
    dynArrayFree(&s->pMid);
}

template <class T>
void append(const CallContext* ctx, DynArray<T>* column, T value) {
    // The old length is taken before the resize because it is also the 0-based index of the new
    // last element.
    const int32_t n = numel(column);
    resizeColumn(ctx, column, n + 1, QUILLET_SITE("append"));
    column->data[n] = value;
}

// x(p) or t(p) for a computed 1-based position p, index-checked.
inline double at(const CallContext* ctx, const DynArray<double>* v, int32_t p, const SiteRecord* site) {
    // The check works on the 1-based position; the subtraction turns it into an offset into data.
    return v->data[checkIndex(ctx, p, 1, numel(v), site) - 1];
}

// The first i from `from` on, by steps of two, where v(i) or v(i + 1) fails
// `inState` (or fewer than two samples are left): the pairs before all pass.
template <class InState>
int32_t endOfRun(const double* v, int32_t from, int32_t n, InState inState) {
    // When just the second sample of a pair fails, the result is the index of the first, which
    // still belongs to the run. The caller therefore has to classify the sample at the returned
    // index itself.
    int32_t i = from;
    while (i + 2 <= n && (static_cast<int>(inState(v[i])) & static_cast<int>(inState(v[i + 1]))) != 0) i += 2;
    return i;
}

// Steps 1 to 3: consecutive state samples in opposite states, found in one
// pass; each state sample's value is taken once.
void pairStateSamples(const CallContext* ctx, const DynArray<double>* x, double upperStateBound,
                      double lowerStateBound, Transitions* out) {
    const int32_t n = numel(x);
    checkForLoopBound(ctx, n, QUILLET_SITE("x"));
    const double* v = x->data;
    int32_t previous = 0;  // 1-based position of the last state sample, 0 before the first
    double previousValue = 0.0;
    // With the bounds in order no sample is in both states, and a run of
    // samples in the last state sample's state changes nothing but which is
    // the last: such runs are passed two samples at a time.
    const bool ordered = lowerStateBound <= upperStateBound;
    // With bounds 1 and 4 and samples 0, 0, 2, 5, 5, the 2 is in neither state and is skipped, so
    // the 5 at position 4 pairs with the 0 at position 2: one rising transition with preStateIndex
    // 2 and postStateIndex 4.
    for (int32_t i = 0; i < n; ++i) {
        if (previous != 0 && ordered) {
            const int32_t from = i;
            i = previousValue < lowerStateBound ? endOfRun(v, i, n, [=](double u) { return u < lowerStateBound; })
                                                : endOfRun(v, i, n, [=](double u) { return u > upperStateBound; });
            // i is now the 0-based index of the first sample not passed over, which equals the
            // 1-based position of the last one that was.
            if (i > from) {
                previous = i;
                previousValue = v[i - 1];
            }
            // The run reached the end of the record, so reading v[i] below would go past the last
            // sample.
            if (i == n) break;
        }
        const double value = v[i];
        // Written as a negation so that NaN, for which both comparisons are false, is skipped like
        // a sample between the bounds and leaves the previous state sample in place.
        if (!(value < lowerStateBound || value > upperStateBound)) continue;
        if (previous != 0) {
            const bool rising = previousValue < lowerStateBound && value > upperStateBound;
            const bool falling = previousValue > upperStateBound && value < lowerStateBound;
            if (rising || falling) {
                append(ctx, out->preStateIndex, static_cast<double>(previous));
                append(ctx, out->postStateIndex, static_cast<double>(i + 1));
                append(ctx, out->polarity, 2.0 * (previousValue < lowerStateBound ? 1.0 : 0.0) - 1.0);
            }
        }
        // Done for a state sample that completes no transition too, so that a later transition
        // starts from the last sample of the old state rather than its first.
        previous = i + 1;
        previousValue = value;
    }
}

// One position was expected and none found: the assignment of an empty
// selection to a scalar fails its size check.
void requireFound(const CallContext* ctx, bool found, const SiteRecord* site) {
    // The expected size is 1 and the size found is 1 or 0, so the check fails exactly when the
    // search came up empty.
    checkSubAssignSize(ctx, 1, found ? 1 : 0, site);
}

// Step 5 for every transition.
void searchCrossings(const CallContext* ctx, const DynArray<double>* x, double midRef, const Transitions* tr,
                     CrossingScratch* s) {
    const int32_t m = numel(tr->polarity);
    checkForLoopBound(ctx, m, QUILLET_SITE("polarity"));
    resizeColumn(ctx, s->pMid, m, QUILLET_SITE("pMid"));
    resizeColumn(ctx, s->pStart, m, QUILLET_SITE("pStart"));
    resizeColumn(ctx, s->pEnd, m, QUILLET_SITE("pEnd"));
    // Take samples 0, 0.8, 2, 3, 3.5, 5 with a = 1, b = 6 and references 1, 2.5 and 4, rising. The
    // middle search stops at pMid = 3 (2 to 3), the backward search at pStart = 2 (0.8 is below
    // 1), and the forward search at q = 6 (5 is above 4), so pEnd = 5.
    for (int32_t k = 0; k < m; ++k) {
        const int32_t a = static_cast<int32_t>(tr->preStateIndex->data[k]);
        const int32_t b = static_cast<int32_t>(tr->postStateIndex->data[k]);
        const bool rising = tr->polarity->data[k] > 0.0;
        const double startRef = s->startRef->data[k];
        const double endRef = s->endRef->data[k];

        int32_t pMid = 0;
        // Stops at b - 1 because p + 1 is read as well. If the waveform crosses midRef several
        // times between a and b, the first crossing is kept.
        for (int32_t p = a; p <= b - 1 && pMid == 0; ++p) {
            const double here = at(ctx, x, p, QUILLET_SITE("x"));
            const double next = at(ctx, x, p + 1, QUILLET_SITE("x"));
            if (rising ? (here <= midRef && next > midRef) : (here >= midRef && next < midRef)) pMid = p;
        }
        requireFound(ctx, pMid != 0, QUILLET_SITE("pMid"));

        int32_t pStart = 0;
        // Runs backwards from the sample just after the middle crossing, so the start found is the
        // last departure from the starting level before the middle, and earlier excursions are
        // ignored. It needs pMid, which is why the middle search is checked first.
        for (int32_t p = pMid + 1; p >= a && pStart == 0; --p) {
            const double here = at(ctx, x, p, QUILLET_SITE("x"));
            if (rising ? here < startRef : here >= startRef) pStart = p;
        }
        requireFound(ctx, pStart != 0, QUILLET_SITE("pStart"));

        int32_t q = 0;
        // Runs forwards from the middle up to and including b, so the first arrival beyond the end
        // level counts even if the waveform falls back afterwards.
        for (int32_t p = pMid; p <= b && q == 0; ++p) {
            const double here = at(ctx, x, p, QUILLET_SITE("x"));
            if (rising ? here > endRef : here < endRef) q = p;
        }
        requireFound(ctx, q != 0, QUILLET_SITE("pEnd"));

        s->pMid->data[k] = pMid;
        s->pStart->data[k] = pStart;
        // q is already past endRef, so the pair to interpolate starts one sample earlier.
        s->pEnd->data[k] = q - 1;
    }
}

// Step 6 for one crossing: linterp(t(p), t(p+1), x(p), x(p+1), level) over
// every transition, the level a scalar (levels null) or one per transition.
void crossingInstants(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* t,
                      const DynArray<int32_t>* positions, double scalarLevel, const DynArray<double>* levels,
                      CrossingScratch* s, DynArray<double>* instants) {
    const int32_t m = numel(positions);
    resizeColumn(ctx, s->t1, m, QUILLET_SITE("t1"));
    resizeColumn(ctx, s->t2, m, QUILLET_SITE("t2"));
    resizeColumn(ctx, s->x1, m, QUILLET_SITE("x1"));
    resizeColumn(ctx, s->x2, m, QUILLET_SITE("x2"));
    resizeColumn(ctx, s->level, m, QUILLET_SITE("level"));
    for (int32_t k = 0; k < m; ++k) {
        const int32_t p = positions->data[k];
        s->t1->data[k] = at(ctx, t, p, QUILLET_SITE("t"));
        // The index check on p + 1 also covers a kept position that is the last sample, which has
        // no successor to interpolate towards.
        s->t2->data[k] = at(ctx, t, p + 1, QUILLET_SITE("t"));
        s->x1->data[k] = at(ctx, x, p, QUILLET_SITE("x"));
        s->x2->data[k] = at(ctx, x, p + 1, QUILLET_SITE("x"));
        // When levels is given, scalarLevel is ignored; the start and end crossings pass 0.0 for
        // it.
        s->level->data[k] = levels == nullptr ? scalarLevel : levels->data[k];
    }
    const CallContext linterpCtx = childContext(ctx, QUILLET_SITE("linterp"));
    linterp(&linterpCtx, s->t1, s->t2, s->x1, s->x2, s->level, instants);
}

}  // namespace

// Has to run before getTransitions, which resizes the eight columns but does not create them.
void transitionsInit(const CallContext* ctx, Transitions* tr, bool registerFields) {
    dynArrayInit(ctx, &tr->durations, 1, registerFields);
    dynArrayInit(ctx, &tr->polarity, 1, registerFields);
    dynArrayInit(ctx, &tr->slewRates, 1, registerFields);
    dynArrayInit(ctx, &tr->midCrossTimes, 1, registerFields);
    dynArrayInit(ctx, &tr->lowerCrossTimes, 1, registerFields);
    dynArrayInit(ctx, &tr->upperCrossTimes, 1, registerFields);
    dynArrayInit(ctx, &tr->preStateIndex, 1, registerFields);
    dynArrayInit(ctx, &tr->postStateIndex, 1, registerFields);
}

void transitionsFree(Transitions* tr) {
    dynArrayFree(&tr->postStateIndex);
    dynArrayFree(&tr->preStateIndex);
    dynArrayFree(&tr->upperCrossTimes);
    dynArrayFree(&tr->lowerCrossTimes);
    dynArrayFree(&tr->midCrossTimes);
    dynArrayFree(&tr->slewRates);
    dynArrayFree(&tr->polarity);
    dynArrayFree(&tr->durations);
}

void getTransitions(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* t,
                    double upperStateBound, double lowerStateBound, double upperRef, double midRef,
                    double lowerRef, Transitions* tr) {
    DynArray<double>* const fields[8] = {tr->durations,       tr->polarity,        tr->slewRates,
                                         tr->midCrossTimes,   tr->lowerCrossTimes, tr->upperCrossTimes,
                                         tr->preStateIndex,   tr->postStateIndex};
    // Emptying all eight columns first removes results of an earlier call, lets pairStateSamples
    // append from length 0, and leaves every column empty on the early return below.
    for (DynArray<double>* field : fields) resizeColumn(ctx, field, 0, QUILLET_SITE("transitions"));
    pairStateSamples(ctx, x, upperStateBound, lowerStateBound, tr);
    const int32_t m = numel(tr->polarity);
    // Returns before the heap stack is entered, so this path has nothing to free or leave.
    if (m == 0) return;

    qrt_heapStackEnter();
    CrossingScratch s{};
    scratchInit(ctx, &s);
    const CallContext selectCtx = childContext(ctx, QUILLET_SITE("polaritySelect"));
    // A rising transition starts at lowerRef and ends at upperRef, a falling one the reverse; the
    // second call swaps the two candidates to give the end level.
    polaritySelect(&selectCtx, tr->polarity, lowerRef, upperRef, s.startRef);
    polaritySelect(&selectCtx, tr->polarity, upperRef, lowerRef, s.endRef);

    searchCrossings(ctx, x, midRef, tr, &s);

    // The three calls share the operand columns in s, but each writes its instants to a column of
    // its own, so no result is overwritten by the next.
    crossingInstants(ctx, x, t, s.pMid, midRef, nullptr, &s, tr->midCrossTimes);
    crossingInstants(ctx, x, t, s.pStart, 0.0, s.startRef, &s, s.startInstant);
    crossingInstants(ctx, x, t, s.pEnd, 0.0, s.endRef, &s, s.endInstant);

    // Step 7: durations, slew rates, and the crossings by level.
    resizeColumn(ctx, tr->durations, m, QUILLET_SITE("durations"));
    resizeColumn(ctx, tr->slewRates, m, QUILLET_SITE("slewRates"));
    // In the example above, with samples at t = 1 to 6, the start crossing is 2 + 0.2 / 1.2, about
    // 2.17, and the end crossing 5 + 0.5 / 1.5, about 5.33.
    for (int32_t k = 0; k < m; ++k) {
        const double duration = transition_value::duration(s.startInstant->data[k], s.endInstant->data[k]);
        tr->durations->data[k] = duration;
        tr->slewRates->data[k] = transition_value::slewRate(s.startRef->data[k], s.endRef->data[k], duration);
    }
    // A rising transition meets the upper level at its end and a falling one at its start, so the
    // instants are sorted here from start and end into upper and lower. Both selections read the
    // scratch columns, which must stay allocated until they are done.
    polaritySelect(&selectCtx, tr->polarity, s.endInstant, s.startInstant, tr->upperCrossTimes);
    polaritySelect(&selectCtx, tr->polarity, s.startInstant, s.endInstant, tr->lowerCrossTimes);

    scratchFree(&s);
    qrt_heapStackLeave();
}

}  // namespace quillet
