// The per-transition values of BilevelMetrics, one formula each, shared by
// the computation that forms them and the C++ API that forms them from the
// display lines, so that both round alike; it includes nothing of the module.
#pragma once

namespace quillet::transition_value {

// From the instant the waveform crosses its start reference level to the
// instant it crosses its end one.
inline double duration(double startInstant, double endInstant) { return endInstant - startInstant; }

// The change between the start and end reference levels over the duration.
inline double slewRate(double startReference, double endReference, double duration) {
    return (endReference - startReference) / duration;
}

// How far `to` lies above `from`, in percent of the span between the levels.
inline double shootPercent(double from, double to, double span) { return ((to - from) / span) * 100.0; }

// From the mid-reference crossing to the settling instant.
inline double settlingTime(double settlingInstant, double midCrossTime) { return settlingInstant - midCrossTime; }

}  // namespace quillet::transition_value
