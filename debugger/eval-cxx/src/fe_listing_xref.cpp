// The listing's cross reference and class layout tables.
#include "driver/fe_listing.h"
#include "fe_listing_format.h"

#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_message_text.h"
#include "fe/fe_scope.h"
#include "fe/fe_token_kinds.h"
#include "fe/fe_type.h"
#include "fe/fe_xref.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using Ident = FeListingIdent;

constexpr size_t kNameColumn = 20;
// Wrapped lines and the references below a name start in this column, and the page width is
// measured with it included.
constexpr size_t kReferenceIndent = 36;
constexpr size_t kNestingLimit = 40; // the member names' indent stops there too

void writeCaptionLine(FeListing &l, int number) {
  l.writeText(orx::fe::feMessageText(number));
  l.writeText("\n");
}

std::string kindText(uint8_t kind) {
  switch (kind) {
  case 1:
  case 5:
    return orx::fe::feMessageText(3026);
  case 2:
  case 4:
  case 7:
  case 10:
    return orx::fe::feMessageText(3027);
  case 3:
    return orx::fe::feMessageText(3028);
  // The leading reference of an identifier is printed without asking listedKind, so a kind without
  // a caption has to give some text.
  default:
    return "?";
  }
}

// These are the kinds kindText has captions for. A new kind has to be added in both places,
// otherwise its references are left out or show "?".
bool listedKind(uint8_t kind) { return (kind >= 1 && kind <= 5) || kind == 7 || kind == 10; }

// Whether A goes before B: by name, then an unqualified name before a
// qualified one, qualifiers compared; an equal unqualified name goes after.
bool goesBefore(const Ident &a, const Ident &b) {
  const int byName = std::strcmp(a.name.c_str(), b.name.c_str());
  if (byName != 0)
    return byName < 0;
  if (a.qualifier.empty() != b.qualifier.empty())
    return a.qualifier.empty();
  // Two equal names must compare as not before each other, or the comparison would break the
  // strict order that stable_sort relies on.
  if (a.qualifier.empty())
    return false;
  return std::strcmp(a.qualifier.c_str(), b.qualifier.c_str()) < 0;
}

// Every identifier of TREE in name order (equal ones in the order met).
std::vector<Ident *> sortedByName(Ident *tree) {
  std::vector<Ident *> nodes;
  // An explicit stack is used because the tree may be one long chain of left links, as
  // listingEntriesCrossReference builds it. Right is pushed before left so that left is visited
  // first.
  std::vector<Ident *> stack{tree};
  while (!stack.empty()) {
    Ident *n = stack.back();
    stack.pop_back();
    if (!n)
      continue;
    nodes.push_back(n);
    stack.push_back(n->right);
    stack.push_back(n->left);
  }
  std::stable_sort(nodes.begin(), nodes.end(),
                   [](const Ident *a, const Ident *b) { return goesBefore(*a, *b); });
  return nodes;
}

void writeIdent(FeListing &l, const Ident &n, uint8_t level) {
  // A name that was declared but not otherwise used is listed at level 2 alone. The test for
  // references also guards the front() call below.
  if (n.hidden || n.references.empty() || (!n.referenced && level != 2))
    return;
  std::string line = feListingCaption(3114, {n.name});
  // A name must leave at least one blank before its reference. One of 20 or more characters gets a
  // line of its own, and the rest starts in the reference column of the next.
  if (line.size() < kNameColumn) {
    line.resize(kNameColumn, ' ');
  } else {
    line += '\n';
    l.writeText(line.c_str());
    line.assign(kReferenceIndent, ' ');
  }
  const Ident::Reference &d = n.references.front();
  line += feListingFormat("%3d:%-4ld(%s)",
                          {static_cast<long>(d.file), static_cast<long>(d.line), kindText(d.kind)});
  if (n.typedefName)
    line += feListingCaption(3116, {std::string("typedef")});
  if (!n.value.empty())
    line += feListingCaption(3117, {n.value}) + orx::fe::feMessageText(3118);
  feListingWriteWrapped(l, line, kReferenceIndent);
  l.writeText("\n");
  l.writeText(orx::fe::feMessageText(3119));
  if (!n.qualifier.empty()) {
    l.writeText(orx::fe::feMessageText(3030));
    l.writeText((" " + n.qualifier).c_str());
  }
  l.writeText("\n");
  std::string refs(kReferenceIndent, ' ');
  // The reference at 0 was printed beside the name, so the list starts at 1. Kinds without a
  // caption are passed over.
  for (size_t i = 1; i < n.references.size(); ++i) {
    const Ident::Reference &r = n.references[i];
    if (!listedKind(r.kind))
      continue;
    const std::string piece =
        feListingFormat("%4ld:%-4ld(%s)  ",
                        {static_cast<long>(r.file), static_cast<long>(r.line), kindText(r.kind)});
    if (refs.size() + piece.size() > kListingPageWidth) {
      refs += '\n';
      l.writeText(refs.c_str());
      refs.assign(kReferenceIndent, ' ');
    }
    refs += piece;
  }
  // When no further reference was gathered, refs holds blanks alone and is not written.
  if (refs.size() > kReferenceIndent)
    l.writeText(refs.c_str());
  l.writeText("\n");
}

// Writes the members of one class and, after a member of class type, those of its nested layout
// one blank further in. base is the offset of the enclosing member, so the printed offsets count
// from the outermost class.
void memberLines(FeListing &l, const Ident::Layout &layout, uint32_t base, size_t depth) {
  for (const auto &[m, kept] : layout.members) {
    if (!(m.flags & 8) || (m.flags & (1 | 32 | 64)) || (m.flags2 & 1))
      continue;
    const std::string name = std::string(std::min(depth, kNestingLimit), ' ') + m.name;
    std::string line;
    // A negative size marks an entry that is shown with its record text instead of a length.
    if (m.sizeBits < 0) {
      line = feListingCaption(3113, {static_cast<long>(base + kept), m.recordText, name});
    } else {
      // Bits are shown in parentheses when they are not zero. A field of 3 bits at bit 5 of offset
      // 4 prints as 4(5) with length 0(3), and one of 12 bits has length 1(4).
      const std::string position =
          m.position ? feListingFormat("(%-d)", {static_cast<long>(m.position)}) : std::string();
      const std::string bits = m.sizeBits % 8
                                   ? feListingFormat("(%-d)", {static_cast<long>(m.sizeBits % 8)})
                                   : std::string();
      line = feListingFormat("|%8d%-8s   |%8d%-8s   |  %-86s |\n",
                             {static_cast<long>(base + m.offset), position,
                              static_cast<long>(m.sizeBits / 8), bits, name});
    }
    l.writeText(line.c_str());
    if (m.typeText != "struct" && m.typeText != "class" && m.typeText != "union")
      continue;
    // A nested layout is found by the name of the member, not of its class; the first match is
    // used.
    for (const auto &[nestedName, nested] : layout.nested)
      if (nested && nestedName == m.name) {
        // A nested class at offset 8 with a member at 4 shows that member at 12.
        memberLines(l, *nested, base + m.offset, depth + 1);
        break;
      }
  }
}

void writeLayout(FeListing &l, const Ident &n) {
  // The caller has to test n.layout first; it is used here without a check.
  const Ident::Layout &layout = *n.layout;
  writeCaptionLine(l, 3103);
  const std::string name = layout.qualifier.empty() ? n.name : layout.qualifier + "::" + n.name;
  l.writeText(feListingCaption(3112, {layout.text, name, layout.number}).c_str());
  for (int c : {3104, 3106, 3107, 3105})
    writeCaptionLine(l, c);
  memberLines(l, layout, 0, 0);
  writeCaptionLine(l, 3103);
  l.writeText("\n");
}

// Left, right, node; without recursion, since a chain of left links is as deep as it is long.
void layoutsPostOrder(FeListing &l, const Ident *root) {
  // The flag tells the two visits of a node apart. The first puts the node back below its
  // children, the second, reached when both subtrees are done, writes its layout.
  std::vector<std::pair<const Ident *, bool>> stack{{root, false}};
  while (!stack.empty()) {
    auto [n, expanded] = stack.back();
    stack.pop_back();
    if (!n)
      continue;
    if (expanded) {
      if (n->layout)
        writeLayout(l, *n);
      continue;
    }
    stack.push_back({n, true});
    stack.push_back({n->right, false});
    stack.push_back({n->left, false});
  }
}

// The layout of a class with those of its nested classes; an entry owns it.
struct GatheredLayouts {
  // Layouts refer to their nested ones by plain pointers, so all of them have to live as long as
  // the outermost. Each is allocated on its own, so growth of the vector does not move it.
  std::vector<std::unique_ptr<Ident::Layout>> owned;
};

// A member of the program that takes room in its class's objects.
bool isListedMember(const orx::fe::FeDecl *d) {
  return orx::fe::feIsDataMember(d) && d->ident && !(d->flags & orx::fe::kFeDeclImplicit);
}

// The data members of C with their offsets, and the nested classes members are of, by the
// members' names: an unnamed one, or a named one the member shares its name with.
Ident::Layout *gatherLayout(orx::fe::FeClassType &c, size_t depth, GatheredLayouts &g) {
  using namespace orx::fe;
  // Sizes and member offsets are read below, so the class is laid out before the loop.
  if (!c.laidOut())
    c.layOut();
  auto layout = std::make_unique<Ident::Layout>();
  layout->text = tokenSpellingOf(c.classKey);
  layout->number = static_cast<long>(c.size());
  for (FeBinding *b = c.members.head; b; b = b->link) {
    FeDecl *d = b->decl;
    // Bindings of another kind are skipped, as are members without a name.
    if (b->kind != kFeBindDeclared || !isListedMember(d))
      continue;
    Ident::Member m;
    m.name = d->ident->text;
    m.offset = d->memberOffset();
    // memberLines lists just members with this bit, so without it none gathered here would be
    // printed.
    m.flags = 8;
    if (d->flags & kFeDeclBitField) {
      m.sizeBits = d->bitWidth();
      m.position = static_cast<uint16_t>(d->bitOffset());
    } else {
      // Sizes are kept in bits, so that bit fields and whole members share one field: a member of
      // 4 bytes gets 32, which memberLines prints as 4.
      m.sizeBits = static_cast<int32_t>(d->type->size() * 8);
    }
    FeClassType *type = d->type->unqualified()->asClass();
    if (type) {
      m.typeText = tokenSpellingOf(type->classKey);
      const bool unnamed = !feClassHasOwnName(*type);
      // A nested layout is gathered just for a class declared directly in this one. Members of
      // classes from elsewhere keep a single line. The depth limit bounds the recursion.
      if (type->enclosing == static_cast<FeScope *>(&c) && type != &c && depth < kNestingLimit &&
          (unnamed || (type->defined && m.name == type->name->text)))
        layout->nested.push_back({m.name, gatherLayout(*type, depth + 1, g)});
    }
    layout->members.push_back({m, m.offset});
  }
  g.owned.push_back(std::move(layout));
  // The nested calls have already stored their layouts, so this one is the last in the vector.
  return g.owned.back().get();
}

bool declaringKind(uint8_t kind) { return kind == 1 || kind == 4 || kind == 5; }

// The identifier the listing prints for a finished entry: the first declaring reference leads,
// the others follow in the entry's file and line order.
std::unique_ptr<Ident> identOf(const orx::fe::FeXrefEntry &e, bool typedefName) {
  auto n = std::make_unique<Ident>();
  n->name = e.nameText ? e.nameText : "";
  // Hidden entries stay in the tree, where their links are still needed, and writeIdent passes
  // them over.
  n->hidden = n->name.empty() || (e.marks & orx::fe::FeXrefEntry::kNothing);
  n->referenced = (e.marks & orx::fe::FeXrefEntry::kOtherUse) != 0;
  n->typedefName = typedefName;
  // A plain pointer into what the entry owns: the entry must outlive the identifier.
  n->layout = static_cast<const Ident::Layout *>(e.listingLayout.get());
  for (const char *text : {e.scopeText, e.qualifierText})
    if (text && *text)
      n->qualifier += n->qualifier.empty() ? text : std::string(" ") + text;
  // If no reference declares the name, the first one in the list leads instead.
  const orx::fe::FeXrefRef *lead = e.references;
  for (const orx::fe::FeXrefRef *r = e.references; r; r = r->link)
    if (declaringKind(r->kind)) {
      lead = r;
      break;
    }
  auto reference = [](const orx::fe::FeXrefRef &r) {
    return Ident::Reference{r.position.file, static_cast<uint32_t>(r.position.line), r.kind};
  };
  if (lead)
    n->references.push_back(reference(*lead));
  // The leading reference is left out by its address, so it does not appear again among the others
  // and the rest keep their order.
  for (const orx::fe::FeXrefRef *r = e.references; r; r = r->link)
    if (r != lead)
      n->references.push_back(reference(*r));
  return n;
}

} // namespace

void listingCrossReference(FeListingIdent *tree) {
  if (!listingActive || !listingFile || !tree)
    return;
  FeListingSettings &s = feListingSettings();
  // Without a source listing nothing has been written yet, so the first page is started here.
  if (!s.listingStarted)
    listingStart();
  FeListing &l = *listingFile;
  s.xrefLevel = s.xrefCommandLine;
  if (s.xrefLevel == 2 || s.attrLevel == 2)
    s.fullNames = true;
  std::vector<Ident *> sorted;
  if (s.xrefLevel != 0) {
    l.section = 3025;
    feListingWriteHeadings(l, l.section);
    sorted = sortedByName(tree);
    for (const Ident *n : sorted)
      writeIdent(l, *n, s.xrefLevel);
    writeCaptionLine(l, 3087);
    // Section 0 keeps the page header that the pending break will bring from repeating the
    // cross-reference headings.
    l.section = 0;
    l.breakPending = true;
  }
  if (s.attrLevel != 0) {
    // The headings are written while the section is still 0. Their first text sets off the pending
    // page break, and with the section already set that header would write the same headings as
    // well.
    feListingWriteHeadings(l, 3101);
    l.section = 3101;
    // With a cross reference the layouts follow its name order. Without one they follow the tree,
    // which for the chain of entries means oldest first.
    if (s.xrefLevel != 0) {
      for (const Ident *n : sorted)
        if (n->layout)
          writeLayout(l, *n);
    } else {
      listingLayouts(tree);
    }
    writeCaptionLine(l, 3102);
    l.section = 0;
  }
}

void listingLayouts(FeListingIdent *tree) {
  if (!listingActive || !listingFile)
    return;
  layoutsPostOrder(*listingFile, tree);
}

void feListingWriteXref() { listingEntriesCrossReference(orx::fe::feXrefListHead()); }

void listingEntriesCrossReference(orx::fe::FeXrefEntry *newest) {
  if (!listingActive || !listingFile)
    return;
  // The identifiers of the entries, newest first on a chain of left links.
  std::vector<std::unique_ptr<FeListingIdent>> nodes;
  FeListingIdent *chain = nullptr;
  FeListingIdent *last = nullptr;
  for (orx::fe::FeXrefEntry *e = newest; e; e = e->link) {
    // The declared object decides when there is one; the type name is looked at otherwise.
    const orx::fe::FeDecl *subject = e->object ? e->object : e->typeName;
    const bool typedefName = subject && (subject->flags & orx::fe::kFeDeclTypedefName);
    // The entry is closed before identOf reads it, as that expects a finished one.
    orx::fe::feXrefEndEntry(e);
    nodes.push_back(identOf(*e, typedefName));
    FeListingIdent *node = nodes.back().get();
    if (last)
      last->left = node;
    else
      chain = node;
    last = node;
  }
  // The chain is made of plain pointers to identifiers that nodes owns, so it is valid until this
  // function returns.
  listingCrossReference(chain);
}

void listingTypeEntry(orx::fe::FeDecl *decl, uint8_t quiet) {
  using namespace orx::fe;
  FeXrefEntry *e = decl ? decl->xref : nullptr;
  if (!e)
    return;
  // Taken before feXrefFinishType, so it tells the state the entry came in with. The layout is
  // gathered for an entry that was still open and whose type name is this declaration.
  const bool open = !(e->marks & FeXrefEntry::kFinished) && e->typeName == decl;
  feXrefFinishType(e, quiet);
  // The class's layout is complete now: its members are gathered for the layout table.
  if (!open || (e->marks & FeXrefEntry::kNothing) || !feScopeSettings().attrRequest ||
      (decl->flags & (kFeDeclTypedefName | kFeDeclSharedType)))
    return;
  FeClassType *c = decl->type ? decl->type->asClass() : nullptr;
  // A class that is declared but not defined has no members to show.
  if (!c || !c->defined)
    return;
  auto layouts = std::make_shared<GatheredLayouts>();
  Ident::Layout *layout = gatherLayout(*c, 0, *layouts);
  FeScope *home = c->enclosing;
  // A qualifier is kept for a class inside another class; writeLayout puts it before the name with
  // "::".
  if (home && home->isClassScope() && e->qualifierText)
    layout->qualifier = e->qualifierText;
  // The pointer shares ownership of the whole collection but points to the outermost layout, so
  // the nested ones stay alive with the entry. identOf casts it back to the same type.
  e->listingLayout = std::shared_ptr<const void>(layouts, layout);
}
