// The representation dialog: one group per data type of a language, the
// saved choice (or the engine's default) selected; OK saves and sends.
#include "dialogs/representation_dialog.hpp"

#include "dialogs/dialog_manager.hpp"
#include "model/data_representations.hpp"
#include "services/engine_features.hpp"
#include "services/session_services.hpp"

namespace {

// Lets the user pick, for each data type of one language, how its values are represented. The
// constructor spreads one group of radio buttons per type over columns, and selectFromSettings()
// marks the saved or default choice in each. On OK, storeSelection() has every group write its
// choice into the shared settings and then has the engine side apply them for the language. The
// groups must exist before any selection is made.
constexpr unsigned long kFirstGroupId = 16122, kFirstButtonId = 16123;
constexpr unsigned long kLastGridColumn = 30;

} // namespace

// The button at position 0 starts a new control group, which keeps one type's radio buttons
// together for the keyboard. Button ids start again at 16123 in each group, as the group is their
// parent.
RepresentationButton::RepresentationButton(const RepresentationEntry &entry, int position,
                                           IWindow &group)
    : IRadioButton(kFirstButtonId + static_cast<unsigned long>(position), &group, &group,
                   IRectangle(),
                   position == 0 ? IControl::tabStop | IControl::group : IControl::tabStop),
      entry_(entry) {
  fitToText(setText(entry.name.c_str()));
}

RepresentationTypeGroup::RepresentationTypeGroup(DataTypeEntry &type, uint32_t typeIndex,
                                                 IWindow &column)
    : ISetCanvas(kFirstGroupId + typeIndex, &column, &column), type_(type) {
  setText(type.name.c_str());
  const std::vector<RepresentationEntry> &representations = type.representations();
  for (std::size_t i = 0; i < representations.size(); ++i)
    buttons_.push_back(
        std::make_unique<RepresentationButton>(representations[i], static_cast<int>(i), *this));
  // A small margin is added to the natural size: 120 by 80 becomes 130 by 81.
  const ISize natural = minimumSize();
  setMinimumSize(ISize(natural.width() + 10, natural.height() + 1));
}

RepresentationTypeGroup::~RepresentationTypeGroup() { buttons_.clear(); }

void RepresentationTypeGroup::selectRepresentation(const RepresentationSettings::Row *row) {
  // 0 stands for no saved choice. It remains when there is no row or the type lies beyond the
  // table, and the type's default is then used: a saved 0 with a defaultRep of 3 selects the
  // button for 3.
  int32_t wanted = 0;
  if (row != nullptr &&
      type_.typeIndex < static_cast<uint32_t>(RepresentationSettings::entriesPerRow))
    wanted = (*row)[type_.typeIndex][2];
  if (wanted == 0)
    wanted = type_.defaultRep;
  // If no button has the wanted representation, the group's selection stays as it is.
  for (const auto &button : buttons_)
    if (button->entry().representation == wanted) {
      button->select();
      return;
    }
}

// Stores at most one entry, that of the first selected button; a group with none selected leaves
// the saved entry untouched.
void RepresentationTypeGroup::storeSelection(RepresentationSettings &settings) const {
  for (const auto &button : buttons_) {
    if (!button->isSelected())
      continue;
    const RepresentationEntry &entry = button->entry();
    // A language or type beyond the record's table has no place to go.
    if (entry.languageIndex >= static_cast<uint32_t>(RepresentationSettings::rows) ||
        entry.typeIndex >= static_cast<uint32_t>(RepresentationSettings::entriesPerRow))
      return;
    settings.storeEntry(static_cast<int>(entry.languageIndex), static_cast<int>(entry.typeIndex),
                        entry.savedForm());
    return;
  }
}

RepresentationDialog::RepresentationDialog(IWindow *owner, LanguageEntry &language,
                                           DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, IWindow::desktopWindow(), owner, dialogId),
      language_(language), services_(manager.services()) {
  manager.pushDialog(this);
  addPushButton(okId, IPushButton::defaultButton | IControl::tabStop | IControl::group);
  addPushButton(secondId, IControl::tabStop);
  addPushButton(cancelId, IControl::tabStop);
  addPushButton(helpId, IPushButton::helpButton | IControl::tabStop);
  setTitle(language.name.c_str());
  std::vector<DataTypeEntry> &types = language.types();
  const uint32_t typeCount = static_cast<uint32_t>(types.size());
  // Rounds up to whole columns: if typesPerColumn were 8, 8 types would need one column and 9
  // would need two. Zero is handled apart, because 0 - 1 would wrap round in unsigned arithmetic.
  const uint32_t columnCount = typeCount == 0 ? 1 : (typeCount - 1) / typesPerColumn + 1;
  DebuggerDialogClient &grid = client();
  for (uint32_t c = 0; c < columnCount; ++c) {
    columns_.push_back(std::make_unique<IMultiCellCanvas>(firstColumnId + c, &grid, &grid));
    grid.addToCell(columns_.back().get(), c + 1, 1);
  }
  for (uint32_t t = 0; t < typeCount; ++t) {
    // Types fill one column from top to bottom before the next begins. With 8 per column, type 7
    // is in column 0 at row 9 and type 8 in column 1 at row 2.
    IMultiCellCanvas &column = *columns_[t / typesPerColumn];
    groups_.push_back(std::make_unique<RepresentationTypeGroup>(types[t], t, column));
    column.addToCell(groups_.back().get(), 2, (t % typesPerColumn) + 2);
  }
  selectFromSettings(savedRepresentationSettings(services_));
  const long cell = IMultiCellCanvas::defaultCell().width();
  // Leaves an empty strip one default cell wide to the right of the last column.
  grid.setColumnWidth(columnCount + 1, cell, false);
  if (columnCount == 1)
    grid.setColumnWidth(kLastGridColumn, cell, false);
  positionOverOwner(clientCanvas(), owner, 1);
  showModally();
}

RepresentationDialog::~RepresentationDialog() {
  // The groups are children of the column canvases, so they are destroyed first.
  groups_.clear();
  columns_.clear();
}

void RepresentationDialog::selectFromSettings(const RepresentationSettings *settings) {
  // The row stays null without settings or for a language beyond the table, and every group then
  // falls back to its type's default.
  const RepresentationSettings::Row *row = nullptr;
  if (settings != nullptr && language_.index < static_cast<uint32_t>(RepresentationSettings::rows))
    row = &settings->row(static_cast<int>(language_.index));
  for (const auto &group : groups_)
    group->selectRepresentation(row);
}

void RepresentationDialog::storeSelection() {
  RepresentationSettings *settings = savedRepresentationSettings(services_);
  // Without settings nothing is stored, and nothing is applied either.
  if (settings == nullptr)
    return;
  for (const auto &group : groups_)
    group->storeSelection(*settings);
  // This comes after all the groups have stored, because the call passes only the language index
  // and not the choices themselves.
  if (EngineFeatures *features = services_.engineFeatures())
    features->dataRepresentations(services_)->applySavedRepresentations(language_.index);
}

bool RepresentationDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case okId:
    storeSelection();
    dismiss(static_cast<int>(okId));
    return true;
  case secondId:
    // Reads the settings again and selects from them, so unsaved changes in the groups are dropped
    // and the dialog stays open.
    selectFromSettings(savedRepresentationSettings(services_));
    return true;
  case thirdId:
    selectFromSettings(nullptr);
    return true;
  case cancelId:
    dismiss(static_cast<int>(cancelId));
    return true;
  default:
    return false;
  }
}
