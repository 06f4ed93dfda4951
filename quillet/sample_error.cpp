/*
 * Builds the message for a sample that makes a measurement fail, and words it again for another
 * spelling of the sample.
 */
#include "quillet/sample_error.h"

namespace quillet {

// The base is built before the members, so the message reads both strings before they are moved
// from.
SampleError::SampleError(std::size_t index, std::string fault, std::string samples)
    : std::invalid_argument(samples + "[" + std::to_string(index) + "] " + fault),
      index_(index),
      fault_(std::move(fault)),
      samples_(std::move(samples)) {}

std::string SampleError::messageFor(const std::string& spelledSample) const { return spelledSample + " " + fault_; }

}  // namespace quillet
