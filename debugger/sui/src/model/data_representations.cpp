// Making and ending the data-representation model (the tests put their own
// in place, so this file holds nothing else).
#include "data_representations.hpp"

DataRepresentations::DataRepresentations() { loadLanguages(); }
DataRepresentations::~DataRepresentations() = default;
