// IPHOrlop: growing the graph of action and file tokens from the selection.
#include "orlop_main.hpp"

#include "dezoviru_global.hpp"
#include "mmake_batch.hpp"
#include "mu_registry.hpp"
#include "query_entries.hpp"

#include <iphmsg.hpp>
#include <iphtrace.hpp>

#include <cstdint>
#include <cstring>
#include <string_view>

char longProjectName[1020];
IPHMMake *bw = nullptr;

namespace {
constexpr int graphNoMemory = 8;

// Appends ITEM to ARRAY of COUNT elements, one element more.
template <typename T> bool append(T **&array, uint32_t &count, T *item) {
  if (count == UINT32_MAX)
    return false;
  void *grown = MU_RegisteredRealloc(array, sizeof(T *) * (count + 1u));
  if (grown == nullptr)
    return false;
  array = static_cast<T **>(grown);
  array[count++] = item;
  return true;
}

template <typename T> bool contains(T *const *array, uint32_t count, const T *item) {
  for (uint32_t i = 0; i < count; ++i)
    if (array[i] == item)
      return true;
  return false;
}

// Elements of ARRAY other than X: what moves over in a link.
unsigned others(ORLOP_ACTION_TOKEN *const *array, uint32_t count, const ORLOP_ACTION_TOKEN *x) {
  unsigned n = 0;
  for (uint32_t i = 0; i < count; ++i)
    n += array[i] != x ? 1 : 0;
  return n;
}

template <typename T> T *newToken() {
  void *block = MU_RegisteredMalloc(sizeof(T));
  if (block != nullptr)
    std::memset(block, 0, sizeof(T));
  return static_cast<T *>(block);
}

// A new token with a one-element array holding ITEM; null when either fails.
template <typename T, typename U> T *newTokenWith(U **T::*array, uint32_t T::*count, U *item) {
  T *token = newToken<T>();
  if (token == nullptr)
    return nullptr;
  auto **one = static_cast<U **>(MU_RegisteredMalloc(sizeof(U *)));
  if (one == nullptr) {
    MU_RegisteredFree(token);
    return nullptr;
  }
  one[0] = item;
  token->*array = one;
  token->*count = 1;
  return token;
}

const char *sourcesOf(ORLOP_IPH_ACTION *action, bool projectForm) {
  if ((action->vatActionType & 0xFF) == ORLOP_KIND_COMPILER)
    return OrlopUtil_GetSrcMask(action, projectForm);
  return projectForm ? action->pszPrjSrcMask : action->pszTokSrcMask;
}

const char *targetsOf(ORLOP_IPH_ACTION *action, bool projectForm) {
  if ((action->vatActionType & 0xFF) == ORLOP_KIND_COMPILER)
    return OrlopUtil_GetTgtMask(action, projectForm);
  return projectForm ? action->pszPrjTgtMask : action->pszTokTgtMask;
}

bool sameName(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

std::string_view withoutTrailingSemicolon(std::string_view text) {
  if (!text.empty() && text.back() == ';')
    text.remove_suffix(1);
  return text;
}

// 0 when the pair is refused by the kinds of the run, -1 when undecided.
int specialPair(std::string_view a, std::string_view b) {
  const IPH_ULONG kinds = dezoviruGlobal.actionTypes;
  auto isPair = [&](std::string_view x, std::string_view y) {
    return (a == x && b == y) || (a == y && b == x);
  };
  if ((kinds & (ORLOP_KIND_MAKE_DEF | ORLOP_KIND_MAKE_EXP)) != 0 &&
      (isPair("LinkerIn", "MakeDefIn") || isPair("LinkerIn", "MakeExpIn")))
    return 0;
  if ((kinds & ORLOP_KIND_MAKE_DEF) != 0 && (kinds & ORLOP_KIND_MAKE_EXP) != 0 &&
      isPair("CompilerOut", "MakeExpIn"))
    return 0;
  const bool compiler = (kinds & ORLOP_KIND_COMPILER) != 0;
  const bool linker = (kinds & ORLOP_KIND_LINKER) != 0;
  if (compiler && linker) {
    if ((a == "IlibOut" && b != "CompilerOut") || (b == "IlibOut" && a != "CompilerOut"))
      return 0;
  } else if (compiler != linker && (a == "IlibOut" || b == "IlibOut")) {
    return 0;
  }
  return -1;
}

} // namespace

bool IPHMMakeTypeSetItem::operator<(const IPHMMakeTypeSetItem &other) const {
  const int first = std::strcmp(strType1.data(), other.strType1.data());
  if (first != 0)
    return first < 0;
  return std::strcmp(strType2.data(), other.strType2.data()) < 0;
}

char *OrlopUtil_GetSrcMask(ORLOP_IPH_ACTION *action, bool projectForm) {
  const bool plain = (dezoviruGlobal.actionTypes & ORLOP_KIND_LINKER) != 0;
  if (projectForm)
    return plain ? action->pszPrjSrcMask : action->pszPrjSrcAltMask;
  return plain ? action->pszTokSrcMask : action->pszTokSrcAltMask;
}

char *OrlopUtil_GetTgtMask(ORLOP_IPH_ACTION *action, bool projectForm) {
  const bool plain = (dezoviruGlobal.actionTypes & ORLOP_KIND_LINKER) != 0;
  if (projectForm)
    return plain ? action->pszPrjTgtMask : action->pszPrjTgtAltMask;
  return plain ? action->pszTokTgtMask : action->pszTokTgtAltMask;
}

int IPHOrlop::makeOrlop(ORLOP_ACTION_TOKEN *root, ORLOP_ACTIONS_LIST *list) {
  IPHTrace trace("IPHOrlop::makeOrlop(ORLOP_ACTION_TOKEN*,ORLOP_ACTIONS_LIST*)", 2, "");
  for (ORLOP_ACTIONS_LIST *entry = list; entry != nullptr; entry = entry->pNext)
    entry->bUsed = 0;
  list->pActTok = root;
  std::memset(root, 0, sizeof *root);
  root->pAction = list->pAction;
  return addFileToks(root, list);
}

namespace {
// One side of an action token: its sources or its targets.
struct Side {
  bool sources;
  ORLOP_FILE_TOKEN **ORLOP_ACTION_TOKEN::*files;
  uint32_t ORLOP_ACTION_TOKEN::*fileCount;
  ORLOP_ACTION_TOKEN **ORLOP_FILE_TOKEN::*actions; // the file token's way back
  uint32_t ORLOP_FILE_TOKEN::*actionCount;
  IPH_BOOLEAN ORLOP_FILE_TOKEN::*closed; // a link end that takes no one more
};
const Side sourceSide{true,
                      &ORLOP_ACTION_TOKEN::apSFileTok,
                      &ORLOP_ACTION_TOKEN::SFileTokNum,
                      &ORLOP_FILE_TOKEN::apTActTok,
                      &ORLOP_FILE_TOKEN::TActTokNum,
                      &ORLOP_FILE_TOKEN::fStartOfLink};
const Side targetSide{false,
                      &ORLOP_ACTION_TOKEN::apTFileTok,
                      &ORLOP_ACTION_TOKEN::TFileTokNum,
                      &ORLOP_FILE_TOKEN::apSActTok,
                      &ORLOP_FILE_TOKEN::SActTokNum,
                      &ORLOP_FILE_TOKEN::fEndOfLink};
} // namespace

int IPHOrlop::addFileToks(ORLOP_ACTION_TOKEN *a, ORLOP_ACTIONS_LIST *list) {
  IPHTrace trace("IPHOrlop::addFileToks(ORLOP_ACTION_TOKEN*,ORLOP_ACTIONS_LIST*)", 2, "");
  for (const Side *side : {&sourceSide, &targetSide}) {
    const char *types = side->sources ? sourcesOf(a->pAction, false) : targetsOf(a->pAction, false);
    char *type = nullptr;
    for (MU_MaskGetNextListItem(const_cast<char *>(types), &type); type != nullptr;
         MU_MaskGetNextListItem(nullptr, &type)) {
      bool known = false;
      for (uint32_t i = 0; i < a->*side->fileCount && !known; ++i)
        known = sameName((a->*side->files)[i]->Mask, type);
      if (known)
        continue;
      // A token of the type, not closed by a link, that A does not already
      // reach on the other side, is shared.
      ORLOP_FILE_TOKEN *shared = nullptr;
      for (ORLOP_ACTIONS_LIST *e = list; e != nullptr && shared == nullptr; e = e->pNext) {
        ORLOP_ACTION_TOKEN *x = e->pActTok;
        if (x == nullptr)
          continue;
        for (auto [array, count] :
             {std::pair{x->apSFileTok, x->SFileTokNum}, std::pair{x->apTFileTok, x->TFileTokNum}})
          for (uint32_t i = 0; i < count && shared == nullptr; ++i)
            if (sameName(array[i]->Mask, type) && !(array[i]->*side->closed) &&
                !(side->sources ? IsFileTarget(a, array[i]) : IsFileSource(a, array[i])))
              shared = array[i];
      }
      if (shared != nullptr) {
        if (!append(a->*side->files, a->*side->fileCount, shared) ||
            !append(shared->*side->actions, shared->*side->actionCount, a))
          return graphNoMemory;
        continue;
      }
      ORLOP_FILE_TOKEN *n = newTokenWith(side->actions, side->actionCount, a);
      if (n == nullptr)
        return graphNoMemory;
      n->Mask = type;
      if (!append(a->*side->files, a->*side->fileCount, n))
        return graphNoMemory;
      checkForFileLink(n);
      if (int rc = addActToks(n, list))
        return rc;
    }
  }
  return 0;
}

int IPHOrlop::addActToks(ORLOP_FILE_TOKEN *f, ORLOP_ACTIONS_LIST *list) {
  IPHTrace trace("IPHOrlop::addActToks(ORLOP_FILE_TOKEN*,ORLOP_ACTIONS_LIST*)", 2, "");
  // Consumers join F on their source side, producers on their target side.
  for (const Side *side : {&sourceSide, &targetSide}) {
    const Side *other = side->sources ? &targetSide : &sourceSide;
    for (ORLOP_ACTIONS_LIST *e = list; e != nullptr; e = e->pNext) {
      const char *types = side->sources ? sourcesOf(e->pAction, true) : targetsOf(e->pAction, true);
      if (!typesAreEqual(f->Mask, types) || f->*side->closed)
        continue;
      if (ORLOP_ACTION_TOKEN *x = e->pActTok) {
        ORLOP_FILE_TOKEN **files = x->*side->files;
        const uint32_t count = x->*side->fileCount;
        if (contains(files, count, f))
          continue;
        bool sameType = false;
        for (uint32_t i = 0; i < count && f->*other->closed && !sameType; ++i)
          sameType = typesAreEqual(files[i]->Mask, f->Mask) != 0;
        if (sameType)
          continue;
        // A token is not joined to the side opposite the one it is on.
        const int opposite = side->sources ? IsFileTarget(x, f) : IsFileSource(x, f);
        if (!opposite && (!append(f->*side->actions, f->*side->actionCount, x) ||
                          !append(x->*side->files, x->*side->fileCount, f)))
          return graphNoMemory;
        continue;
      }
      ORLOP_ACTION_TOKEN *x = newTokenWith(side->files, side->fileCount, f);
      if (x == nullptr)
        return graphNoMemory;
      x->pAction = e->pAction;
      if (!append(f->*side->actions, f->*side->actionCount, x))
        return graphNoMemory;
      e->pActTok = x;
      if (int rc = addFileToks(x, list))
        return rc;
    }
  }
  return 0;
}

int IPHOrlop::checkForFileLink(ORLOP_FILE_TOKEN *n) {
  IPHTrace trace("IPHOrlop::checkForFileLink(ORLOP_FILE_TOKEN*)", 2, "");
  for (uint32_t p = 0; p < n->SActTokNum; ++p) {
    ORLOP_ACTION_TOKEN *producer = n->apSActTok[p];
    for (uint32_t s = 0; s < producer->SFileTokNum; ++s)
      if (typesAreEqual(producer->apSFileTok[s]->Mask, n->Mask))
        if (int rc = setLink(producer->apSFileTok[s], n, producer))
          return rc;
  }
  for (uint32_t r = 0; r < n->TActTokNum; ++r) {
    ORLOP_ACTION_TOKEN *consumer = n->apTActTok[r];
    for (uint32_t t = 0; t < consumer->TFileTokNum; ++t)
      if (typesAreEqual(n->Mask, consumer->apTFileTok[t]->Mask))
        if (int rc = setLink(n, consumer->apTFileTok[t], consumer))
          return rc;
  }
  return 0;
}

int IPHOrlop::setLink(ORLOP_FILE_TOKEN *s, ORLOP_FILE_TOKEN *t, ORLOP_ACTION_TOKEN *x) {
  IPHTrace trace("IPHOrlop::setLink(ORLOP_FILE_TOKEN*,ORLOP_FILE_TOKEN*,ORLOP_ACTION_TOKEN*)", 2,
                 "");
  const bool chained = s->fEndOfLink || t->fStartOfLink;
  s->fStartOfLink = 1;
  t->fEndOfLink = 1;
  if (chained) {
    for (uint32_t p = 0; p < s->SActTokNum; ++p) {
      ORLOP_ACTION_TOKEN *producer = s->apSActTok[p];
      for (uint32_t i = 0; i < producer->SFileTokNum; ++i) {
        ORLOP_FILE_TOKEN *s2 = producer->apSFileTok[i];
        if (typesAreEqual(s2->Mask, s->Mask) && (s2->TActTokNum > 1 || s->SActTokNum > 1))
          setLink(s2, s, producer);
      }
    }
    for (uint32_t r = 0; r < t->TActTokNum; ++r) {
      ORLOP_ACTION_TOKEN *consumer = t->apTActTok[r];
      for (uint32_t i = 0; i < consumer->TFileTokNum; ++i) {
        ORLOP_FILE_TOKEN *t2 = consumer->apTFileTok[i];
        if (typesAreEqual(t->Mask, t2->Mask) && (t->TActTokNum > 1 || t2->SActTokNum > 1))
          setLink(t, t2, consumer);
      }
    }
  }
  if (s->TActTokNum > 1) {
    // The other consumers of S now read X's output.
    void *grown = MU_RegisteredRealloc(
        t->apTActTok,
        sizeof(ORLOP_ACTION_TOKEN *) * (t->TActTokNum + others(s->apTActTok, s->TActTokNum, x)));
    if (grown == nullptr)
      return graphNoMemory;
    t->apTActTok = static_cast<ORLOP_ACTION_TOKEN **>(grown);
    for (uint32_t i = 0; i < s->TActTokNum; ++i) {
      ORLOP_ACTION_TOKEN *r = s->apTActTok[i];
      if (r == x)
        continue;
      for (uint32_t j = 0; j < r->SFileTokNum; ++j)
        if (r->apSFileTok[j] == s) {
          r->apSFileTok[j] = t;
          break;
        }
      t->apTActTok[t->TActTokNum++] = r;
    }
    s->apTActTok[0] = x;
    s->TActTokNum = 1;
  }
  if (t->SActTokNum > 1) {
    // The other producers of T now feed X's input.
    void *grown = MU_RegisteredRealloc(
        s->apSActTok,
        sizeof(ORLOP_ACTION_TOKEN *) * (s->SActTokNum + others(t->apSActTok, t->SActTokNum, x)));
    if (grown == nullptr)
      return graphNoMemory;
    s->apSActTok = static_cast<ORLOP_ACTION_TOKEN **>(grown);
    for (uint32_t i = 0; i < t->SActTokNum; ++i) {
      ORLOP_ACTION_TOKEN *p = t->apSActTok[i];
      if (p == x)
        continue;
      for (uint32_t j = 0; j < p->TFileTokNum; ++j)
        if (p->apTFileTok[j] == t) {
          p->apTFileTok[j] = s;
          break;
        }
      s->apSActTok[s->SActTokNum++] = p;
    }
    t->apSActTok[0] = x;
    t->SActTokNum = 1;
  }
  return 0;
}

int IPHOrlop::IsFileSource(ORLOP_ACTION_TOKEN *a, ORLOP_FILE_TOKEN *f) {
  IPHTrace trace("IPHOrlop::IsFileSource(ORLOP_ACTION_TOKEN*,ORLOP_FILE_TOKEN*)", 2, "");
  for (uint32_t i = 0; i < a->SFileTokNum; ++i) {
    ORLOP_FILE_TOKEN *s = a->apSFileTok[i];
    if (s == f)
      return 1;
    if (s->fEndOfLink && typesAreEqual(f->Mask, s->Mask))
      for (uint32_t p = 0; p < s->SActTokNum; ++p)
        if (IsFileSource(s->apSActTok[p], f))
          return 1;
  }
  return 0;
}

int IPHOrlop::IsFileTarget(ORLOP_ACTION_TOKEN *a, ORLOP_FILE_TOKEN *f) {
  IPHTrace trace("IPHOrlop::IsFileTarget(ORLOP_ACTION_TOKEN*,ORLOP_FILE_TOKEN*)", 2, "");
  for (uint32_t i = 0; i < a->TFileTokNum; ++i) {
    ORLOP_FILE_TOKEN *t = a->apTFileTok[i];
    if (t == f)
      return 1;
    if (t->fStartOfLink && typesAreEqual(t->Mask, f->Mask))
      for (uint32_t r = 0; r < t->TActTokNum; ++r)
        if (IsFileSource(t->apTActTok[r], f))
          return 1;
  }
  return 0;
}

int IPHOrlop::typesAreEqual(IString type1, IString type2) {
  IPHTrace trace("IPHOrlop::typesAreEqual(IString,IString)", 2, "");
  try {
    if (type1 == type2)
      return 1;
    if (specialPair(withoutTrailingSemicolon(type1.view()),
                    withoutTrailingSemicolon(type2.view())) == 0)
      return 0;
    IPHMMakeTypeSetItem item;
    item.strType1 = type1;
    item.strType2 = type2;
    if (auto found = typeSet.find(item); found != typeSet.end())
      return found->fEqual;
    item.fEqual = iphqry::masksEqual(longProjectName, type1.data(), type2.data()) == 0 ? 1 : 0;
    typeSet.insert(item);
    return item.fEqual;
  } catch (IException &exception) {
    const char *text = exception.text();
    dezoviruShowError(text != nullptr ? text : "");
  } catch (...) {
    dezoviruShowError(IPHMessageText(10022).data());
  }
  return 0;
}
