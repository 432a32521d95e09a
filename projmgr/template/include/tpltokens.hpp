// The character-driven states that recognise the template language. Each
// state takes one character, fills the parser's buffers or calls its create
// operations, and answers the state for the next character.
#pragma once

class TTplParser;
class TTplTokenStateSGML;

class TTplTokenState {
public:
  TTplTokenState();
  virtual ~TTplTokenState();
  virtual TTplTokenState *handleCharacter(TTplParser &parser, char character) const = 0;
  // A new line-start state, whatever state it is called on.
  virtual TTplTokenStateSGML *clone() const;
};

#define ORX_TPL_TOKEN_STATE(Class)                                                                 \
  class Class : public TTplTokenState {                                                            \
  public:                                                                                          \
    TTplTokenState *handleCharacter(TTplParser &parser, char character) const override;            \
  }

ORX_TPL_TOKEN_STATE(TTplTokenStateSGML);
ORX_TPL_TOKEN_STATE(TTplTokenStateSGMLNormal);
ORX_TPL_TOKEN_STATE(TTplTokenStateSGMLMaybe);
ORX_TPL_TOKEN_STATE(TTplTokenStateSGMLAlmostComment);
ORX_TPL_TOKEN_STATE(TTplTokenStateSGMLComment);
ORX_TPL_TOKEN_STATE(TTplTokenStateSGMLControlStart);
ORX_TPL_TOKEN_STATE(TTplTokenStateSGMLControl);
ORX_TPL_TOKEN_STATE(TTplTokenStateSGMLControlSpace);
ORX_TPL_TOKEN_STATE(TTplTokenStateSGMLControlData);
ORX_TPL_TOKEN_STATE(TTplTokenStateSGMLControlAfter);
ORX_TPL_TOKEN_STATE(TTplTokenStateSGMLMacro);
ORX_TPL_TOKEN_STATE(TTplTokenStateSGMLTransformation);
ORX_TPL_TOKEN_STATE(TTplTokenStateSGMLExpr);
ORX_TPL_TOKEN_STATE(TTplTokenStateSGMLMacroExpr);
ORX_TPL_TOKEN_STATE(TTplTokenStateSGMLTransformationExpr);
ORX_TPL_TOKEN_STATE(TTplTokenStateSGMLLiteral);
ORX_TPL_TOKEN_STATE(TTplTokenStateSGMLOp);
ORX_TPL_TOKEN_STATE(TTplTokenStateSGMLEscape);

#undef ORX_TPL_TOKEN_STATE
