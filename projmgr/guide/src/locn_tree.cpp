// The location page's directory tree: filled one level at a time, each new
// directory probed one level deeper so that it shows whether it expands.
#include "guide_texts.hpp"
#include "kenguide_book.hpp"
#include "locn_page.hpp"

#include <imsgbox.hpp>
#include <iphfsys.hpp>

#include <memory>

// Fills the location page's directory tree and turns the chosen tree item back into a path.
// Choosing a drive clears the tree and loads its root; expanding an item loads that directory and
// probes each child, so a directory with subdirectories can be expanded before its own contents
// are read. The tree items and the nodes_ map describe the same directories: the map finds a node
// by its upper-case path, while the container owns the item that the node points to. Both must
// therefore be cleared together.
DirectoryNode *LocnPage::addDirectoryNode(const IString &name, const IString &path,
                                          DirectoryNode *parent) {
  if (auto found = nodes_.find(path.str()); found != nodes_.end())
    return &found->second;
  auto item = std::make_unique<DirectoryItem>(name, path);
  DirectoryItem *shown = item.get();
  directoryTree.addObject(std::move(item), parent != nullptr ? parent->item : nullptr);
  // Collapsed, so that opening it reaches the page, which fills it.
  directoryTree.collapse(shown);
  return &nodes_.emplace(path.str(), DirectoryNode{name, path, shown}).first->second;
}

bool LocnPage::addDirectories(const IString &givenPath, bool isRoot, DirectoryNode *parent,
                              bool full) {
  try {
    IString path = givenPath;
    IPHFileSystem directory(path, 1);
    if (isRoot) {
      path.toUpperCase();
      parent = addDirectoryNode(path, path, nullptr);
    }
    // Stripping before appending leaves exactly one backslash, so the root "C:\" gives child keys
    // such as "C:\WORK", and "/" gives "/\TMP".
    path.stripTrailing('\\');
    path += '\\';
    // Probes go by the name as shown, so that their keys match the ones an
    // expansion makes (the resolved name is the host's path).
    IString searched = path;
    searched.stripTrailing('\\');
    const auto wanted = [](const IString &name) {
      return !name.isEmpty() && name != "." && name != ".." && name != "RECYCLED";
    };
    const auto add = [&](const IString &name) {
      DirectoryNode *child = addDirectoryNode(name, IString::upperCase(path + name), parent);
      // The probe passes full as false, which ends the recursion after one level. It catches its
      // own errors, so an unreadable child shows a message but its siblings are still added.
      if (full)
        addDirectories(searched + "\\" + name, false, child, false);
    };
    IString name = directory.findFirst2(32).name;
    if (name.isEmpty())
      return false;
    if (wanted(name))
      add(name);
    while (!name.isEmpty()) {
      name = directory.findNext2().name;
      // An empty name is not wanted either, so the loop test then ends the scan.
      if (!wanted(name))
        continue;
      add(name);
      if (!full)
        break;
    }
    directory.findClose();
    return true;
  } catch (const IException &error) {
    IMessageBox box(dynamic_cast<IWindow *>(book_));
    box.show(error.text(0) != nullptr ? error.text(0) : "", IMessageBox::catastrophic);
    return false;
  }
}

bool LocnPage::selected(ISelectEvent &event) {
  if (event.window() != &drives || drives.selection() == IListBox::noSelection)
    return false;
  const std::string text = drives.itemText(static_cast<unsigned long>(drives.selection()));
  if (text == drives.text() || text.empty())
    return false;
  // Only the letter counts: "D:    [DATA]" becomes "D:\".
  const IString root = text == "/" ? IString("/") : IString(text[0]) + ":\\";
  directoryTree.deleteAllObjects();
  nodes_.clear();
  addDirectories(root, true, nullptr, true);
  return false;
}

bool LocnPage::treeExpanded(IContainerObject *object, IContainerControl *) {
  auto *item = dynamic_cast<DirectoryItem *>(object);
  if (item == nullptr)
    return true;
  auto found = nodes_.find(item->path.str());
  if (found == nodes_.end())
    return true;
  DirectoryNode entry = found->second;
  // Children already added by the probe are found by key and reused, so expanding again makes no
  // duplicates.
  addDirectories(entry.path, false, &entry, true);
  return true;
}

void LocnPage::showDirectory(IString path, bool top, bool select) {
  if (top)
    path.toUpperCase();
  // Below the root "/" the tree's names go by backslashes ("/\\TMP\\A"),
  // whether or not the path has one after the root ("/TMP\\A").
  if (top && path.length() > 1 && path[1] == '/' && path[2] != '\\')
    path = IString("/\\") + path.subString(2);
  path.stripTrailing('\\');
  const unsigned slash = path.lastIndexOf('\\');
  // Ancestors come first, because expanding each one loads the next key. "C:\A\B" recurses to
  // "C:\A" and then "C:", which gets its backslash back to match the root's key.
  if (slash > 0)
    showDirectory(path.subString(1, slash - 1), false, select);
  else if (path != "/")
    path += '\\';
  const auto found = nodes_.find(path.str());
  // A directory that is gone ends here; presetLocation reports it and selects the default drive.
  if (found == nodes_.end())
    throw INotContainsKeyException(
        (IString("The key ") + path + " is not in the collection.").data());
  if (!top)
    directoryTree.expand(found->second.item);
  if (select)
    directoryTree.setSelected(found->second.item);
  directoryTree.scrollToObject(found->second.item);
}

IString LocnPage::selectedDirectory() const {
  const std::vector<IContainerObject *> selection = directoryTree.selectedObjects();
  if (selection.empty())
    return IString();
  IContainerObject *object = selection.front();
  std::string result = object->iconText();
  for (IContainerObject *above = directoryTree.parentObject(object); above != nullptr;
       above = directoryTree.parentObject(above)) {
    const std::string &text = above->iconText();
    // Roots join without a separator: "C:\" and "WORK" give "C:\WORK", "/" and "tmp" give "/tmp".
    const bool root = !text.empty() && (text.back() == '\\' || text == "/");
    result = root ? text + result : text + "\\" + result;
  }
  while (result.size() > 1 && result.back() == '\\')
    result.pop_back();
  return IString(std::move(result));
}
