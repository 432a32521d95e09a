// The model's monitor table over the parts' evaluators.
#include "model/program/engine_model_factories.hpp"

#include "model/monitors/expression_monitor_table.hpp"
#include "model/monitors/part_evaluation.hpp"
#include "model/parts/unit_part_evaluation.hpp"

std::unique_ptr<EPDC_Monitor_Table> make_monitor_table(EPDC_Model *model) {
  return std::make_unique<Expression_Monitor_Table>(model, make_unit_part_evaluation(model));
}
