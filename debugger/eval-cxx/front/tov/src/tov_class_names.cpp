// External class names: derived from the nested C++ name, entered once per scope.
#include "tov_class_names.h"

#include "fe/fe_diagnostics.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_scope.h"
#include "fe/fe_src_pos.h"
#include "fe/fe_strbuf.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"
#include "tov/tov_data_record.h"
#include "tov/tov_state.h"
#include "tov_class_data.h"
#include "tov_class_record.h"
#include "tov_method_record.h"
#include "tov_name_registry.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace orx::fe {

namespace {

constexpr uint8_t kTemplateKey = 104; // the class key of a template pattern

FeClassType *enclosingClass(FeClassType *cls) {
  FeScope *s = cls->enclosing;
  return s && s->isClassScope() ? s->classType() : nullptr;
}

const char *nameOf(FeClassType *cls) { return cls->name ? cls->name->text : ""; }

std::string typeText(FeClassType *cls) {
  const char *t = cls->declText();
  return t ? t : "";
}

std::vector<TovState::ClassNameEntry>::iterator findName(TovState &state, const void *key,
                                                         const void *scope) {
  return std::find_if(
      state.classNames.begin(), state.classNames.end(),
      [&](const TovState::ClassNameEntry &e) { return e.key == key && e.scope == scope; });
}

bool isTemplate(const FeClassType *cls) { return cls && cls->classKey == kTemplateKey; }

// The template CLS is nested in directly, when that template does not let its nested classes
// keep their own names.
FeClassType *namingTemplate(FeClassType *cls) {
  FeClassType *outer = enclosingClass(cls);
  return isTemplate(outer) && !outer->templateOwnName ? outer : nullptr;
}

const char *instanceName(FeClassType *cls) {
  return cls->ownNameText ? cls->ownNameText : nameOf(cls);
}

} // namespace

bool tovNestedClassName(TovState &state, FeStrBuf &buf, FeClassType *cls) {
  if (isTemplate(cls))
    return false;
  bool encode = false;
  FeClassType *outer = enclosingClass(cls);
  if (outer && !outer->tovExplicitName) {
    encode = tovNestedClassName(state, buf, outer);
    if (state.host.keepCase || !isTemplate(outer))
      buf.append("__");
  }
  if (state.host.keepCase) {
    buf.append(nameOf(cls));
    return encode;
  }
  if (FeClassType *pattern = namingTemplate(cls);
      pattern && std::string_view(nameOf(cls)) != "__prototype") {
    buf.append(instanceName(cls));
    return true;
  }
  if (!encode) {
    buf.append(nameOf(cls));
    return encode;
  }
  FeStrBuf own;
  own.append(nameOf(cls));
  own.caseEncode();
  buf.append(own.text());
  return encode;
}

const std::string &tovClassExternalName(TovState &state, FeTovClassData &record, bool fix) {
  if (!record.externalName.empty())
    return record.externalName;
  FeStrBuf buf;
  bool encoded = true;
  std::string text;
  if (namingTemplate(record.classType) && record.classType->ownNameText) {
    text = record.classType->ownNameText; // the instance's spelling, as it stands
  } else {
    encoded = tovNestedClassName(state, buf, record.classType);
    text = buf.text() ? buf.text() : "";
  }
  // Names the run time reserves or reads as numbers are moved out of the way.
  if (!text.empty() && (text[0] == '_' || (text[0] >= '0' && text[0] <= '9')))
    text = "wkr__" + text;
  if (state.host.stacks && state.host.stacks->top("TOVNeutral"))
    record.externalName = text; // not entered: clashes go unreported here
  else
    tovSetClassExternalName(state, record, text.c_str(), encoded || state.host.keepCase, fix,
                            nullptr);
  return record.externalName;
}

void tovSetClassExternalName(TovState &state, FeTovClassData &record, const char *text,
                             bool alreadyEncoded, bool fix, const FeSrcPos *position) {
  FeStrBuf buf;
  buf.append(text ? text : "");
  if (!alreadyEncoded)
    buf.caseEncode();
  const std::string name = buf.text() ? buf.text() : "";
  const void *scope = record.classType->enclosing;
  (void)position; // the registry keeps no positions of its own
  if (record.nameFixed && !record.externalName.empty()) {
    if (name != record.externalName)
      feReportAtToken(3509, typeText(record.classType).c_str(), record.externalName.c_str());
  } else if (name != record.externalName) {
    feTextLookup(name.c_str(), -1, true);
    const bool renamed = !record.externalName.empty();
    if (renamed) {
      auto old = findName(state, tovNameKey(record.externalName.c_str()), scope);
      if (old != state.classNames.end() && old->cls == record.classType)
        state.classNames.erase(old);
    }
    record.externalName = name;
    record.flatNameText.clear();
    record.scopedNameText.clear();
    if (renamed)
      tovRenameClassDataSymbols(state, record);
    const void *key = tovNameKey(name.c_str());
    if (findName(state, key, scope) != state.classNames.end()) {
      feReportAtToken(3507, name.c_str());
    } else {
      state.classNames.push_back(TovState::ClassNameEntry{key, scope, record.classType});
      if (namingTemplate(record.classType))
        record.classType->ownNameText = feTextLookup(name.c_str(), -1, true)->text;
    }
  }
  if (fix)
    record.nameFixed = true;
}

void tovAppendEnclosingNames(FeClassType *cls, FeStrBuf &buf, const char *sep) {
  if (FeClassType *outer = enclosingClass(cls))
    tovAppendEnclosingNames(outer, buf, sep);
  buf.append(nameOf(cls));
  buf.append(sep);
}

std::string tovClassFlatPrefix(FeClassType *cls) {
  FeStrBuf buf;
  tovAppendEnclosingNames(cls, buf, "_");
  return buf.text() ? buf.text() : "";
}

std::string tovClassQualifiedPrefix(FeClassType *cls) {
  FeStrBuf buf;
  tovAppendEnclosingNames(cls, buf, "::");
  return buf.text() ? buf.text() : "";
}

const std::string &tovFlatClassName(TovState &state, FeTovClassData &record) {
  if (record.flatNameText.empty()) {
    FeClassType *outer = enclosingClass(record.classType);
    record.flatNameText = (outer ? tovClassFlatPrefix(outer) : std::string()) +
                          tovClassExternalName(state, record, false);
  }
  return record.flatNameText;
}

const std::string &tovQualifiedClassName(TovState &state, FeTovClassData &record) {
  if (record.scopedNameText.empty()) {
    FeClassType *outer = enclosingClass(record.classType);
    record.scopedNameText = (outer ? tovClassQualifiedPrefix(outer) : std::string()) +
                            tovClassExternalName(state, record, false);
  }
  return record.scopedNameText;
}

int tovNestedNameLength(size_t &length, FeClassType *cls) {
  if (isTemplate(cls))
    return 0;
  length += 2 * std::string_view(nameOf(cls)).size() + 6;
  FeClassType *outer = enclosingClass(cls);
  if (!outer || outer->tovExplicitName)
    return 1;
  return 1 + tovNestedNameLength(length, outer);
}

void tovQualifiedScopeName(TovState &state, FeStrBuf &buf, FeScope *scope) {
  std::vector<FeClassType *> classes; // innermost first
  for (FeScope *s = scope; s && s->isClassScope(); s = s->classType()->enclosing)
    classes.push_back(s->classType());
  for (auto it = classes.rbegin(); it != classes.rend(); ++it) {
    FeClassType *cls = *it;
    if (isTemplate(cls))
      continue;
    if (cls->tovExplicitName) {
      buf.append("::");
      buf.append(cls->tovExplicitName);
    } else if (cls->tovClassInfo) {
      buf.append("::");
      buf.append(tovClassExternalName(state, *cls->tovClassInfo, false).c_str());
    }
  }
}

FeIdent *tovQualifiedMemberIdent(TovState &state, FeDecl *member) {
  if (!member)
    return nullptr;
  FeStrBuf buf;
  tovQualifiedScopeName(state, buf, member->scope());
  buf.append("::");
  std::string name = member->ident ? member->ident->text : "";
  if (TovMethodRecord *m = tovMethodRecordOf(member))
    name = tovMethodName(state, *m, false);
  else if (TovDataRecord *d = tovDataRecordOf(member))
    name = tovAttributeName(state, *d, false, false);
  buf.append(name.c_str());
  return identLookup(buf.text() ? buf.text() : "", -1, true);
}

// The front end's hooks: a class's object-model record, and its object-model name once it has
// one.
FeTovClassData *feTovClassData(const FeClassType &cls) { return cls.tovClassInfo; }

const char *feTovClassName(const FeTovClassData &data) {
  return data.externalName.empty() ? nullptr : data.externalName.c_str();
}

} // namespace orx::fe
