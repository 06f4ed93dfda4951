// The C++ API of quillet: build inputs from C++ values, call an entry point by
// name through the module's gateway, read the results back as values.
//
//   #include <quillet/quillet.h>
//   std::vector<quillet::Value> r = quillet::call("Statistics", {x, y}, 8);
//   double yMax = quillet::scalarOf(r[0]);
//   quillet::LineStats s = quillet::statistics(y, x);
//   quillet::Peaks p = quillet::findPeaks(y);   // p.indices are 0-based
//   quillet::ColumnsFile f = quillet::readColumns("scope.csv");   // f.columns (ResultArray<double>), f.names
#pragma once

#include "quillet/call.h"
#include "quillet/columns_file.h"
#include "quillet/band_distortion.h"
#include "quillet/distortion.h"
#include "quillet/error.h"
#include "quillet/jitter.h"
#include "quillet/bilevel_metrics.h"
#include "quillet/measurements.h"
#include "quillet/option_table.h"
#include "quillet/options.h"
#include "quillet/peak_properties.h"
#include "quillet/readout_units.h"
#include "quillet/sample_error.h"
#include "quillet/skew.h"
#include "quillet/spectral.h"
#include "quillet/two_tone.h"
#include "quillet/spectrum.h"
#include "quillet/values.h"
#include "quillet/version.h"
