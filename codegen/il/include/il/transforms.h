// Transform #1, Inlining and Transform #2 entry points used by Build Procedure.
#pragma once

struct IlBlock;
struct IlNode;
struct IlSymbol;
struct KeptProc;

class TransformServices {
public:
  virtual ~TransformServices() = default;
  // The call-lifting step of Transform #1 for one statement.
  virtual void lift_calls(IlNode *statement, IlBlock *block);
  // Transform #1 over the procedure's blocks.
  virtual void pass_transform1(IlBlock *first);
  virtual void pass_transform2(IlBlock *first) = 0;
  // The next kept procedure chosen by Inlining, or null.
  virtual KeptProc *pass_inlining() = 0;
  virtual bool inl_expand_call(IlNode *statement, KeptProc *callee) = 0;
  // Records a call for the inlining call graph.
  virtual void inl_record_call(IlSymbol *caller, IlSymbol *callee) = 0;
};

TransformServices &transform_services();
void set_transform_services(TransformServices *services);
