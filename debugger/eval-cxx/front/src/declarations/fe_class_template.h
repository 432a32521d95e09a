// Class templates and their instances: the pattern keeps its parameters and the tokens of its
// body; entering an instance binds the parameters to the instance's arguments.
#pragma once

#include "fe/fe_tov.h"
#include "fe/fe_type.h"

#include <cstdint>
#include <memory>

namespace orx::fe {

class FeClassInstance;

// A record of a template's record list, freed with the template.
struct FeTemplateRecord {
  virtual ~FeTemplateRecord() = default;
  FeTemplateRecord *link = nullptr;
};

// An element of a template's instance stack.
struct FeInstanceRecord {
  FeInstanceRecord *previous = nullptr;
  FeClassInstance *instance = nullptr;
};

// The option word a new class template copies.
uint32_t &feTemplateOptionWord();

// The class type of a class template; its scope holds the template parameters as members.
class FeClassTemplate final : public FeClassType {
public:
  FeClassTemplate(uint8_t key, FeIdent *name, FeScope *enclosingScope);
  ~FeClassTemplate() override;

  FeToken *savedBody() const override { return savedBody_; }
  void setSavedBody(FeToken *body) override { savedBody_ = body; }
  FeTemplateArg *templateArgs() const override { return parameters_; }
  void setTemplateArgs(FeTemplateArg *parameters) override { parameters_ = parameters; }
  FeTemplateRecord *templateRecords() const override { return records_; }
  void setTemplateRecords(FeTemplateRecord *records) override { records_ = records; }
  FeInstanceRecord *instanceStack() const override { return instances_; }
  void setInstanceStack(FeInstanceRecord *top) override { instances_ = top; }
  uint8_t templateMark() const override { return mark_; }
  void setTemplateMark(uint8_t mark) override { mark_ = mark; }
  void setTemplateBlock(std::unique_ptr<uint8_t[]> block) override { block_ = std::move(block); }
  uint8_t *templateBlock() const override { return block_.get(); }
  // Only the changes from 1 to 0 and from 0 to 1 move the parameters' bindings.
  void hideParameters() override;
  void showParameters() override;
  bool parametersVisible() const override { return visibility_ > 0; }
  uint32_t templateOptions() const override { return options_; }
  void setTemplateOptions(uint32_t options) override { options_ = options; }
  const TovSwitchSet *tovSettings() const override { return tovSettings_.get(); }
  uint32_t templateWord() const override { return spare_; }
  void setTemplateWord(uint32_t word) override { spare_ = word; }

private:
  FeToken *savedBody_ = nullptr;
  FeTemplateArg *parameters_ = nullptr;
  FeTemplateRecord *records_ = nullptr;
  FeInstanceRecord *instances_ = nullptr;
  uint8_t mark_ = 0;
  int32_t visibility_ = 1;
  uint32_t options_;
  std::unique_ptr<uint8_t[]> block_;
  TovSettingsPtr tovSettings_;
  uint32_t spare_ = 0;
};

// The class type of one instance of a class template.
class FeClassInstance final : public FeClassType {
public:
  // The instance's enclosing scope is its template's scope.
  FeClassInstance(uint8_t key, FeIdent *name, FeScope *templateScope);
  ~FeClassInstance() override;

  FeTemplateArg *templateArgs() const override { return arguments_; }
  void setTemplateArgs(FeTemplateArg *arguments) override { arguments_ = arguments; }
  FeClassTemplate *templateClass() const override { return template_; }
  void setTemplateClass(FeClassTemplate *pattern) override { template_ = pattern; }

private:
  FeTemplateArg *arguments_ = nullptr;
  FeClassTemplate *template_ = nullptr;
};

// Binds the parameters to the arguments, pair by pair while both lists last: a type parameter
// takes the argument's type (its default when the argument has none), a non-type parameter the
// argument itself.
void feBindTemplateParameters(FeTemplateArg *parameters, FeTemplateArg *arguments);
// Pushes INSTANCE on its template's instance stack and binds the template's parameters to it.
void feEnterInstance(FeClassInstance *instance);
// Pops the top of the instance stack of INSTANCE's template and binds the parameters to the
// instance below it, when there is one.
void feLeaveInstance(FeClassInstance *instance);

} // namespace orx::fe
