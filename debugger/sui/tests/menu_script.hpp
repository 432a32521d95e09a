// A modal script that records the item ids of each pop-up menu shown and
// answers it with the item to choose (0: none).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct MenuScript {
  std::vector<std::vector<unsigned long>> shown;
  int choose = 0;
  static int CALLBACK answer(const ORX_MODAL_INFO *info, void *context) {
    auto &self = *static_cast<MenuScript *>(context);
    if (info->kind != ORX_MODAL_MENU)
      return 2;
    std::vector<unsigned long> ids;
    const std::string lines = info->text;
    for (size_t at = 0; at < lines.size();) {
      ids.push_back(std::stoul(lines.substr(at)));
      const size_t end = lines.find('\n', at);
      at = end == std::string::npos ? lines.size() : end + 1;
    }
    self.shown.push_back(ids);
    return self.choose;
  }
};
