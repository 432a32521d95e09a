// Class templates and template instances.
#include "fe_class_template.h"

#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_token.h"

#include <memory>

namespace orx::fe {
namespace {

void freeArguments(FeTemplateArg *&list) {
  while (FeTemplateArg *a = list) {
    list = a->next;
    std::unique_ptr<FeTemplateArg> gone(a);
  }
}

FeClassTemplate *templateOf(const FeClassInstance *instance) {
  FeScope *scope = instance ? instance->enclosing : nullptr;
  return scope && scope->isClassScope() ? dynamic_cast<FeClassTemplate *>(scope->classType())
                                        : nullptr;
}

// The first binding from CURSOR on whose declaration is named IDENT; the cursor stops there.
FeBinding *advanceTo(FeBinding *&cursor, const FeIdent *ident) {
  for (FeBinding *b = cursor; b; b = b->link)
    if (b->decl && b->decl->ident == ident) {
      cursor = b;
      return b;
    }
  return nullptr;
}

void pushOnIdent(FeBinding *binding, FeNameBinding *&head, FeIdent *ident) {
  auto *b = dynamic_cast<FeNameBinding *>(binding);
  if (!b)
    return;
  b->ident = ident;
  b->pushOn(head);
}

} // namespace

void FeIdent::pushTag(FeBinding *binding) { pushOnIdent(binding, tagBindings, this); }

void FeIdent::pushOrdinary(FeBinding *binding) { pushOnIdent(binding, ordinaryBindings, this); }

uint32_t &feTemplateOptionWord() {
  static uint32_t word = 0x80000000u;
  return word;
}

FeClassTemplate::FeClassTemplate(uint8_t key, FeIdent *name, FeScope *enclosingScope)
    : FeClassType(name, key), options_(feTemplateOptionWord()),
      tovSettings_(tovCaptureSettings(0)) {
  feStoreCounted(enclosing, enclosingScope);
}

FeClassTemplate::~FeClassTemplate() {
  if (savedBody_) {
    feFreeTokenChain(savedBody_);
    savedBody_ = nullptr;
  }
  freeArguments(parameters_);
  while (FeTemplateRecord *r = records_) {
    records_ = r->link;
    std::unique_ptr<FeTemplateRecord> gone(r);
  }
  while (FeInstanceRecord *r = instances_) {
    instances_ = r->previous;
    std::unique_ptr<FeInstanceRecord> gone(r);
  }
  block_.reset();
}

void FeClassTemplate::showParameters() {
  if (++visibility_ > 1)
    return;
  FeBinding *tags = tagMembers.head;
  FeBinding *ordinary = members.head;
  for (FeTemplateArg *p = parameters_; p; p = p->next) {
    const bool typeParameter = p->typeParameter != nullptr;
    FeDecl *decl = typeParameter ? p->typeParameter : p->decl;
    if (!decl || !decl->ident)
      continue;
    FeBinding *b = advanceTo(typeParameter ? tags : ordinary, decl->ident);
    if (!b)
      continue;
    if (typeParameter)
      decl->ident->pushTag(b);
    else
      decl->ident->pushOrdinary(b);
  }
}

void FeClassTemplate::hideParameters() {
  if (visibility_ == 0)
    return;
  if (--visibility_ > 0)
    return;
  for (FeTemplateArg *p = parameters_; p; p = p->next) {
    if (p->typeParameter) {
      if (FeIdent *ident = p->typeParameter->ident)
        if (FeBinding *b = ident->findTag(this))
          b->unlink();
      continue;
    }
    if (p->decl && p->decl->ident)
      if (FeBinding *b = p->decl->ident->findOrdinary(this))
        b->unbind(false);
  }
}

FeClassInstance::FeClassInstance(uint8_t key, FeIdent *name, FeScope *templateScope)
    : FeClassType(name, key) {
  feStoreCounted(enclosing, templateScope);
  template_ = templateScope && templateScope->isClassScope()
                  ? dynamic_cast<FeClassTemplate *>(templateScope->classType())
                  : nullptr;
}

FeClassInstance::~FeClassInstance() { freeArguments(arguments_); }

void feBindTemplateParameters(FeTemplateArg *parameters, FeTemplateArg *arguments) {
  for (FeTemplateArg *p = parameters, *a = arguments; p && a; p = p->next, a = a->next) {
    if (p->typeParameter) {
      p->typeParameter->type = a->type ? a->type : p->defaultType;
      continue;
    }
    feBindTemplateParameter(p->decl, a);
  }
}

void feEnterInstance(FeClassInstance *instance) {
  FeClassTemplate *pattern = templateOf(instance);
  if (!pattern)
    return;
  auto record = std::make_unique<FeInstanceRecord>();
  record->previous = pattern->instanceStack();
  record->instance = instance;
  pattern->setInstanceStack(record.release());
  feBindTemplateParameters(pattern->templateArgs(), instance->templateArgs());
}

void feLeaveInstance(FeClassInstance *instance) {
  FeClassTemplate *pattern = templateOf(instance);
  if (!pattern || !pattern->instanceStack())
    return;
  std::unique_ptr<FeInstanceRecord> top(pattern->instanceStack());
  pattern->setInstanceStack(top->previous);
  if (FeInstanceRecord *now = pattern->instanceStack())
    feBindTemplateParameters(pattern->templateArgs(), now->instance->templateArgs());
}

} // namespace orx::fe
