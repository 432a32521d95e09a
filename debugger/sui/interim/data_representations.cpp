// Least body of the data-representation model until the monitor model
// builds it: it reads nothing.
#include "data_representations.hpp"

DataRepresentations::DataRepresentations() = default;
DataRepresentations::~DataRepresentations() = default;
