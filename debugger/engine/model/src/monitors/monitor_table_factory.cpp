// The model's monitor table over the parts' evaluators.
#include "engine_model_factories.hpp"

#include "expression_monitor_table.hpp"
#include "part_evaluation.hpp"
#include "unit_part_evaluation.hpp"

std::unique_ptr<EPDC_Monitor_Table> make_monitor_table(EPDC_Model *model) {
  return std::make_unique<Expression_Monitor_Table>(model, make_unit_part_evaluation(model));
}
