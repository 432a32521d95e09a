// ViewColoursDialog: the eight colour pairs of one program view, one push
// button an element; the view takes a button's colours at once, on Apply or
// on OK, the shared settings on an element button and on OK.
#pragma once

#include "dialogs/debugger_dialog.hpp"
#include "settings/program_view_settings.hpp"

#include <array>
#include <memory>

class DialogManager;
class SessionServices;
class ProgramView;

// What the dialog asks of the view whose colours it edits.
class ColourPairView {
public:
  virtual ~ColourPairView() = default;
  // Pair INDEX of the view becomes PAIR; with REPAINT the view repaints.
  virtual void setColorPair(int index, const ProgramViewSettings::ColorPair &pair,
                            bool repaint) = 0;
};

class ViewColoursDialog : public DebuggerDialog {
public:
  using Pairs = std::array<ProgramViewSettings::ColorPair, ProgramViewSettings::pairCount>;
  static constexpr unsigned long dialogId = 16370, firstElementId = 16371, applyId = 16001;
  // VIEW (a ColourPairView) is the owner; PAIRS its colours now.
  ViewColoursDialog(IWindow *parent, IWindow *owner, ProgramView &view, const Pairs &pairs,
                    DialogManager &manager);
  ~ViewColoursDialog() override;

  ProgramView &view() const { return programView_; }
  const Pairs &pairs() const { return openingPairs_; }
  const Pairs &workingPairs() const { return workingPairs_; }
  IPushButton &elementButton(int element) { return *elements_[static_cast<size_t>(element)]; }

protected:
  bool command(ICommandEvent &event) override;

private:
  void readButton(int element);
  // The buttons carry PAIRS, so what they are read back as is what they show.
  void showPairs(const Pairs &pairs);
  void givePairs(const Pairs &pairs, bool alsoToSettings);

  SessionServices &services_;
  ProgramView &programView_;
  ColourPairView *target_;
  Pairs openingPairs_, workingPairs_;
  std::array<std::unique_ptr<IPushButton>, ProgramViewSettings::pairCount> elements_;
};
