#include "epdc_thread.hpp"

#include "epdc_model.hpp"
#include "epdc_monitor_table.hpp"

void EPDC_Thread::add_view() {
  if (open_views_++ != 0 || model_ == nullptr)
    return;
  if (EPDC_Monitor_Table *monitors = model_->monitor_table())
    monitors->add_thread(this);
}

void EPDC_Thread::release_view() {
  if (open_views_ == 0 || --open_views_ != 0 || model_ == nullptr)
    return;
  if (EPDC_Monitor_Table *monitors = model_->monitor_table())
    monitors->remove_thread(this);
}
