// A scripted evaluator for the monitor table: places of lines with their
// candidate functions, expressions with value trees and addresses, and a
// log of what the table asked.
#pragma once

#include "change_item_fakes.hpp"
#include "eval/evaluated_expression.hpp"
#include "model/monitors/part_evaluation.hpp"
#include "model_fakes.hpp"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A node that takes values: "bad" is refused with EPDC_RC_VALUE_REFUSED and a message.
class Writable_Node : public Item_Node {
public:
  using Item_Node::Item_Node;
  uint32_t update_value(const IString &text, IString &message) override {
    writes.push_back(text.str());
    if (text == IString("bad")) {
      message = IString("refused");
      return EPDC_RC_VALUE_REFUSED;
    }
    return 0;
  }
  std::vector<std::string> writes;
};

class Scripted_Expression : public Evaluated_Expression {
public:
  Scripted_Expression(const IString &text, Call_Log *log, bool pending = false)
      : text_(text), log_(log), pending_(pending) {
    auto root = std::make_unique<Writable_Node>(1, text.data(), "1");
    root_ = root.get();
    child_ =
        static_cast<Writable_Node *>(root_->add(std::make_unique<Writable_Node>(2, "member", "2")));
    owned_ = std::move(root);
  }
  const IString &expression_text() override { return text_; }
  Value_Tree_Node *root() override { return owned_.get(); }
  void evaluate(Thread *) override {
    ++evaluations;
    note(log_, "evaluate " + text_.str());
  }
  uint32_t change_test(uint32_t which) override { return changes[which - 1]; }
  void stop_tracking() override { tracking = false; }
  void resume_tracking() override { tracking = true; }
  uint32_t result_address_possible(Thread *) override { return has_address ? 1 : 0; }
  uint32_t result_address(Thread *, Unsigned_Bits &address) override {
    address = Unsigned_Bits(address_);
    return address_answer;
  }
  bool pending() const { return pending_; }

  int evaluations = 0;
  uint32_t changes[3] = {0, 0, 0};
  bool tracking = true;
  bool has_address = false;
  uint32_t address_ = 0;
  uint32_t address_answer = 0;
  Writable_Node *root_;
  Writable_Node *child_;

private:
  IString text_;
  Call_Log *log_;
  bool pending_;
  std::unique_ptr<Writable_Node> owned_;
};

// A line whose code lies in the functions of CANDIDATES; more than one makes
// it ambiguous until it is pinned to one of them.
class Scripted_Place : public Code_Place {
public:
  Scripted_Place(uint32_t line, std::vector<EPDC_Entry *> candidates)
      : line_(line), candidates_(std::move(candidates)) {}
  bool is_ambiguous() override { return pinned == nullptr && candidates_.size() > 1; }
  bool pin_to_entry(EPDC_Entry *entry) override {
    for (EPDC_Entry *candidate : candidates_)
      if (candidate == entry) {
        pinned = entry;
        return true;
      }
    return false;
  }
  uint32_t line() override { return line_; }
  EPDC_Entry *pinned = nullptr;

private:
  uint32_t line_;
  std::vector<EPDC_Entry *> candidates_;
};

class Scripted_Evaluation : public Part_Evaluation {
public:
  struct Line {
    // The line the place resolves to; the functions its code lies in.
    uint32_t line = 0;
    std::vector<EPDC_Entry *> candidates;
  };
  explicit Scripted_Evaluation(Call_Log *log) : log_(log) {}

  uint8_t language(EPDC_Part *part) override {
    auto found = languages.find(part);
    return found == languages.end() ? 0 : found->second;
  }
  bool file_without_place(EPDC_Part *part, uint32_t file) override {
    return files_without_place.count({part, file}) != 0;
  }
  std::unique_ptr<Code_Place> source_place(EPDC_Part *part, uint32_t file, uint32_t line,
                                           EPDC_Entry *scope) override {
    note(log_, "source place part " + std::to_string(part->identifier()) + " file " +
                   std::to_string(file) + " line " + std::to_string(line) + " scope " +
                   std::to_string(scope != nullptr ? scope->identifier() : 0));
    auto place = make_place(1, file, line);
    if (place != nullptr && scope != nullptr)
      place->pin_to_entry(scope);
    return place;
  }
  std::unique_ptr<Code_Place> view_place(EPDC_Part *part, uint32_t view, uint32_t line) override {
    note(log_, "view place part " + std::to_string(part->identifier()) + " view " +
                   std::to_string(view) + " line " + std::to_string(line));
    return make_place(3, view, line);
  }
  std::unique_ptr<Code_Place> listing_place(EPDC_Part *part, uint32_t line) override {
    note(log_, "listing place part " + std::to_string(part->identifier()) + " line " +
                   std::to_string(line));
    return make_place(2, 0, line);
  }
  std::unique_ptr<Evaluated_Expression> expression_at(EPDC_Part *part, Code_Place &place,
                                                      const IString &text, EPDC_Thread *thread,
                                                      IString &error_text) override {
    note(log_, "context part " + std::to_string(part->identifier()) + " line " +
                   std::to_string(place.line()) + " thread " +
                   std::to_string(thread != nullptr ? thread->identifier() : 0) + " '" +
                   text.str() + "'");
    return expression(text, error_text);
  }
  std::unique_ptr<Evaluated_Expression> expression_in_module(EPDC_Part *part, const IString &text,
                                                             EPDC_Thread *,
                                                             IString &error_text) override {
    note(log_,
         "module context part " + std::to_string(part->identifier()) + " '" + text.str() + "'");
    return expression(text, error_text);
  }
  std::unique_ptr<Evaluated_Expression> pending_expression(const IString &text,
                                                           EPDC_Thread *) override {
    note(log_, "pending '" + text.str() + "'");
    auto made = std::make_unique<Scripted_Expression>(text, log_, true);
    made_expressions.push_back(made.get());
    return made;
  }

  // Places by (view kind, file or view, line); a missing one is none.
  std::map<std::tuple<uint32_t, uint32_t, uint32_t>, Line> lines;
  std::map<EPDC_Part *, uint8_t> languages;
  std::set<std::pair<EPDC_Part *, uint32_t>> files_without_place;
  // Texts the evaluator refuses, with the message it leaves (may be empty).
  std::map<std::string, std::string> refused;
  // Texts that designate an address, with it.
  std::map<std::string, uint32_t> addresses;
  // What the address of such an expression answers.
  uint32_t address_answer = 0;
  std::vector<Scripted_Expression *> made_expressions;

private:
  std::unique_ptr<Scripted_Place> make_place(uint32_t kind, uint32_t n, uint32_t line) {
    auto found = lines.find({kind, n, line});
    if (found == lines.end())
      return nullptr;
    return std::make_unique<Scripted_Place>(found->second.line, found->second.candidates);
  }
  std::unique_ptr<Evaluated_Expression> expression(const IString &text, IString &error_text) {
    auto refusal = refused.find(text.str());
    if (refusal != refused.end()) {
      error_text = IString(refusal->second);
      return nullptr;
    }
    auto made = std::make_unique<Scripted_Expression>(text, log_);
    auto address = addresses.find(text.str());
    if (address != addresses.end()) {
      made->has_address = true;
      made->address_ = address->second;
      made->address_answer = address_answer;
    }
    made_expressions.push_back(made.get());
    return made;
  }

  Call_Log *log_;
};

// A part with source files, as the name lookups of waiting monitors see it.
class Contents_Part : public Fake_Part, public EPDC_Part_Contents {
public:
  Contents_Part(uint32_t identifier, EPDC_Module *module, std::vector<std::string> file_names)
      : Fake_Part(identifier, module, nullptr) {
    preset_flags(EPDC_Part::has_debug_info);
    for (const std::string &name : file_names)
      files_.push_back(std::make_unique<Item_File>("/src/" + name, name, 1, 100));
  }
  uint8_t language() override { return 2; }
  const IString *unit_name(uint32_t) override { return nullptr; }
  std::vector<EPDC_File *> source_files() override {
    std::vector<EPDC_File *> out;
    for (const auto &file : files_)
      out.push_back(file.get());
    return out;
  }
  std::vector<EPDC_View *> mixed_views() override { return {}; }
  uint32_t listing_line_count() override { return 0; }

private:
  std::vector<std::unique_ptr<Item_File>> files_;
};
