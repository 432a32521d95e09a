// The evaluation of places in parts over compilation units, through the
// session's evaluator manager.
#pragma once

#include <istring.hpp>

#include <memory>

class EPDC_Model;
class Evaluated_Expression;
class Part_Evaluation;

std::unique_ptr<Part_Evaluation> make_unit_part_evaluation(EPDC_Model *model);
// The expression text alone: no values, no address.
std::unique_ptr<Evaluated_Expression> make_pending_expression(const IString &text);
