// The local functions of BilevelMetrics: state levels, the levels derived
// from them, the measure-line records and the transition readouts.
// Transition numbers and positions are 1-based, held as doubles.
#pragma once

#include "kernels/dyn_array.h"
#include "measure/src/BilevelMetrics.h"

namespace quillet {

// The levels of one call, formed once from the state levels in use.
struct DerivedLevels {
    double lowerLevel;       // stateLevels(1)
    double upperLevel;       // stateLevels(2)
    double tol;              // u * pctTol, u = (upperLevel - lowerLevel) / 100
    double lowerRef;         // u * pctRefLevels(1) + lowerLevel
    double midRef;           // u * pctRefLevels(2) + lowerLevel
    double upperRef;         // u * pctRefLevels(3) + lowerLevel
    double upperStateBound;  // upperLevel - tol
    double lowerStateBound;  // tol + lowerLevel
};

DerivedLevels deriveLevels(const double stateLevels[2], double pctTol, const double pctRefLevels[3]);

// [lower, upper] state levels of x by its 100-bin histogram between the
// extremes (NaN samples left out). An empty x raises
// "Vantor:toolbox:vek_min_or_max_varDimZero" before anything is written.
void computeStateLevels(const CallContext* ctx, const DynArray<double>* x, double stateLevels[2]);

// Output 5: numMeasLines must be an integer within the 32-bit range
// ("Vantor:ORVEX:NonIntegerInput" with -2147483648 and 2147483647) and not
// negative; lines becomes 1 x numMeasLines records with 0 x 0 xData and yData.
void createMeasureLines(const CallContext* ctx, double numMeasLines, DynArray<MeasureLine>* lines);

// Record `record` (1-based, checked against the record count first) gets
// xData and yData of rows x cols each, copied from the two element buffers.
void storeMeasureLine(const CallContext* ctx, DynArray<MeasureLine>* lines, int32_t record, int32_t rows,
                      int32_t cols, const double* xValues, const double* yValues);

// Records 1 to 7: the rows [xLim(1), xLim(2)] at upperLevel + tol,
// upperStateBound, upperRef, midRef, lowerRef, lowerStateBound and
// lowerLevel - tol.
void getReferenceLevels(const CallContext* ctx, const double xLim[2], const DerivedLevels& levels,
                        DynArray<MeasureLine>* lines);

// Records 8 to 10: the lower, middle and upper crossing instants of every
// transition as m x 1 columns, each at its reference level
// (u * pctRefLevels(j)) + stateLevels(1).
void getReferenceCrossings(const CallContext* ctx, const double stateLevels[2], const DynArray<double>* midCrossTimes,
                           const DynArray<double>* lowerCrossTimes, const DynArray<double>* upperCrossTimes,
                           const double pctRefLevels[3], DynArray<MeasureLine>* lines);

// The numbers i of the transitions with xLim(1) <= midCrossTimes(i) <= xLim(2),
// increasing; NaN instants are never in the window.
void windowTransitions(const CallContext* ctx, const DynArray<double>* midCrossTimes, const double xLim[2],
                       DynArray<double>* list);

// The elements of a per-transition vector of n elements that the readouts
// use: all of them when the last transition is complete, else all but the
// last (none when n < 2).
int32_t trimmedLength(int32_t n, bool lastTransitionComplete);

// NaN for no element, else sum(v) (left to right) / n.
double safemean(const DynArray<double>* v);

// Output 2 (bilevel_row::Transitions): upperLevel, lowerLevel, their
// difference, then for the rising and the falling transitions of the trimmed
// window list their count, mean duration and mean slew rate.
void getReadoutTransitions(const CallContext* ctx, const double stateLevels[2], const DynArray<double>* windowList,
                           bool lastTransitionComplete, const DynArray<double>* polarity,
                           const DynArray<double>* durations, const DynArray<double>* slewRates,
                           double readouts[bilevel_row::TransitionsSize]);

}  // namespace quillet
