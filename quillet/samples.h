// A read-only view of the samples a function by meaning measures: a
// std::vector<double> or a ResultArray<double> (a column readColumns read),
// a pointer and a count (all lent to the call without a copy; they must
// outlive it unchanged), or a braced list (copied).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

#include "quillet/result_array.h"

namespace quillet {

struct Samples {
    Samples(const std::vector<double>& values) : data(values.data()), size(values.size()) {}
    Samples(const ResultArray<double>& values) : data(values.data()), size(values.size()) {}
    Samples(const double* first, std::size_t count) : data(first), size(count) {}
    Samples(std::initializer_list<double> values)
        : list_(std::make_shared<const std::vector<double>>(values)), data(list_->data()), size(list_->size()) {}

private:
    std::shared_ptr<const std::vector<double>> list_;  // a braced list's own copy

public:
    const double* data;
    std::size_t size;
};

}  // namespace quillet
