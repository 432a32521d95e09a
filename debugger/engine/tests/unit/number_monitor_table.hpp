// A monitor table whose address expressions are plain hexadecimal numbers,
// as the evaluator takes a number.
#pragma once

#include "model_fakes.hpp"

#include <string>
#include <vector>

// Takes hexadecimal digits with or without a leading 0x, gives them back with 0x and answers 0.
// Empty or other text, including a bare "0x", answers EPDC_RC_NOT_EVALUATED and leaves the address
// alone. Each text is recorded first, even a rejected one.
class Number_Monitor_Table : public Fake_Monitor_Table {
public:
  using Fake_Monitor_Table::Fake_Monitor_Table;
  uint32_t evaluate_address(IString &address, const IString &text, EPDC_Location &,
                            std::unique_ptr<Evaluated_Expression> &, EPDC_Thread *, IString &,
                            Expression_Place *) override {
    evaluated.push_back(text.str());
    std::string digits = text.str();
    if (digits.rfind("0x", 0) == 0)
      digits = digits.substr(2);
    if (digits.empty() || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      return EPDC_RC_NOT_EVALUATED;
    address = IString("0x" + digits);
    return 0;
  }
  std::vector<std::string> evaluated;
};
