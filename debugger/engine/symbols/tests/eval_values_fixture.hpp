// A test over the scripted evaluator: one expression of its root value, and
// at the end no evaluator handle left unreleased.
#pragma once

#include "eval/monitor_node.hpp"
#include "eval_values_fake.hpp"

#include <gtest/gtest.h>

#include <memory>

class Fake_Expression_Test : public ::testing::Test {
protected:
  void SetUp() override {
    proxy = fake.make_proxy();
    manager.proxy = proxy.get();
  }
  void TearDown() override {
    expression.reset();
    EXPECT_EQ(fake.live_nodes(), 0) << "every evaluator node is released";
    EXPECT_EQ(fake.live_types(), 0);
    EXPECT_EQ(fake.live_results(), 0);
    EXPECT_EQ(fake.live_reps(), 0);
  }
  // A new expression "x" of the root, through a new proxy of the language.
  void use_root(std::shared_ptr<Fake_Value> root, bool without_result_type = false,
                uint8_t language = 2) {
    expression.reset();
    fake.root = std::move(root);
    proxy = fake.make_proxy(language, without_result_type);
    manager.proxy = proxy.get();
    expression = make_fake_expression(manager, "x");
  }
  Monitor_Node *evaluate() { return expression->evaluate(static_cast<Program_Thread *>(nullptr)); }

  Fake_Evaluator fake;
  std::unique_ptr<Evaluator_Proxy> proxy;
  Message_Manager manager;
  std::unique_ptr<Engine_Evaluated_Expression> expression;
};
