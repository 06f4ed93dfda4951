// quillet pulse FILE: levels, rise and fall times, slew rates, aberrations,
// settling and cycles of a two-level waveform; --plot draws it.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "cli/pulse_input.h"

namespace quillet::cli {

struct PulseOptions {
    PulseInputOptions input;
    std::string dt;           // sample interval of a one-column file
    std::string stateLevels;  // "LOW,HIGH"; empty: estimated
    std::string tolerance = "2";
    std::string refLevels = "10,50,90";
    std::string xLim;         // "START,END"; empty: the whole record
    std::string seekDuration;
    bool aberrations = false;
    bool cycles = false;
    std::string plot;         // image file; empty: no drawing
    bool transitions = false;
    bool table = false;       // one row per cycle (with cycles)
    bool statistics = false;  // of each mean readout
    bool json = false;
};

CLI::App* addPulseCommand(CLI::App& app, PulseOptions& options);
int runPulse(const PulseOptions& options);

}  // namespace quillet::cli
