// A run of the preprocessor's parts in process: the test compiler, the fake run-time services
// (the test back end registered under its title) and one run state.
#pragma once

#include "epit_builder.hpp"
#include "fake_pli_services.hpp"
#include "pp_test_compiler.hpp"
#include "quil_run.hpp"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

extern "C" void QUILTEST(EPS *eps);

namespace quil::test {

// One queued message: number, severity code and inserts.
struct Queued {
  int number;
  int severity;
  std::vector<std::string> inserts;
  bool operator==(const Queued &) const = default;
};
inline std::ostream &operator<<(std::ostream &out, const Queued &q) {
  out << q.number << "/" << q.severity;
  for (const auto &i : q.inserts)
    out << " '" << i << "'";
  return out;
}

class QuilFixture {
public:
  explicit QuilFixture(std::string options = {});
  ~QuilFixture();

  Run &run() { return *run_; }
  pp::test::PpTestCompiler &compiler() { return compiler_; }
  pp::test::FakePliServices &pli() { return pli_; }

  // The back end started as the first phase starts it.
  bool startBackend();
  // Translates a stream at the builder's level; answers the lines written.
  std::vector<std::string> translate(const EpitBuilder &stream);
  // The output records written so far, and those written since the last call.
  std::vector<std::string> lines();
  std::vector<Queued> queued() const;

private:
  pp::test::PpTestCompiler compiler_;
  pp::test::FakePliServices pli_;
  std::unique_ptr<Run> run_;
  std::vector<uint8_t> stream_;
  size_t seen_ = 0;
};

} // namespace quil::test
