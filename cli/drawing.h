// --plot FILE of the commands: the drawing is made by the tool's Python part
// (`python3 -m quillet plot KIND DRAWING.json FILE`, with matplotlib) from
// what the command measured, handed over as one JSON document whose numbers
// are written as jsonNumber writes them.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "cli/pulse_input.h"
#include "quillet/result_array.h"

namespace quillet::cli {

// Draws `drawing` as quillet.plot draws a result of `kind` ("pulse",
// "jitter", "spectrum") into `out`; std::runtime_error when the drawing is
// not made (the Python part says why on standard error).
void draw(const std::string& kind, const nlohmann::ordered_json& drawing, const std::string& out);

// The record drawn: its instants, its samples and the title (the file's name).
nlohmann::ordered_json recordDrawing(const std::vector<double>& t, const ResultArray<double>& x,
                                     const std::string& file);

// The names of a record's samples and instants and their units, as the
// drawing labels its axes (x_name, t_name, x_unit, t_unit; an unknown unit
// left out).
void nameRecord(nlohmann::ordered_json& drawing, const PulseSamples& samples);

}  // namespace quillet::cli
