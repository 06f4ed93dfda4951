/*
 * Turns the two state levels and the percentage settings into absolute levels: state levels 0 and
 * 5 with a tolerance of 2 give tol 0.1 and state bounds 0.1 and 4.9.
 */
#include "measure/src/bilevel_metrics/bilevel_steps.h"

namespace quillet {

DerivedLevels deriveLevels(const double stateLevels[2], double pctTol, const double pctRefLevels[3]) {
    DerivedLevels d{};
    d.lowerLevel = stateLevels[0];
    d.upperLevel = stateLevels[1];
    const double u = (d.upperLevel - d.lowerLevel) / 100.0;
    d.tol = u * pctTol;
    d.lowerRef = u * pctRefLevels[0] + d.lowerLevel;
    d.midRef = u * pctRefLevels[1] + d.lowerLevel;
    d.upperRef = u * pctRefLevels[2] + d.lowerLevel;
    d.upperStateBound = d.upperLevel - d.tol;
    d.lowerStateBound = d.tol + d.lowerLevel;
    return d;
}

}  // namespace quillet
