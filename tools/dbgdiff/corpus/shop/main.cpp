// A few items put in stock, counted, summed, labelled and looked for.
#include "shop.h"

#include <iostream>

// The exit status is 1 only if found_all becomes true, which needs a Missing whose id_ is 0.
int main() {
  shop::Inventory stock;
  auto hammer = std::make_shared<shop::Item>("hammer", shop::Kind::tool, 12.5, 3);
  auto bolt_item = std::make_shared<shop::Item>("bolt", shop::Kind::part, 0.25, 17);
  stock.add(hammer);
  stock.add(bolt_item);
  stock.add(std::make_shared<shop::Item>("bread", shop::Kind::food, 2.0, shop::Item::kNoShelf));
  // The stock shares ownership of this same object, so labels put on through the reference also
  // show on the item in the map.
  shop::Item &bolt = *bolt_item;
  const bool checked = true;
  bool found_all = false;
  int tools = stock.count(shop::Kind::tool);
  // Prices with tax give 15.625 + 0.3125 + 2.5 = 18.4375, and the 15 letters of the three names
  // add 0.15.
  double value = stock.total();
  int labels = bolt.label(3) + bolt.label(2);
  std::vector<int> counts;
  int read = shop::parse_counts("3 4 5", counts);
  try {
    const shop::Item &saw = stock.find("saw");
    labels += saw.kind() == shop::Kind::tool;
  } catch (const shop::Missing &e) {
    // This is the stock's first lookup, so id_ is 1 and found_all stays false. The bolt already
    // has its four labels, so label(1) adds none and returns 4.
    int missing = e.id_;
    found_all = missing == 0;
    labels += bolt.label(missing);
  }
  int lines = stock.report(&std::cout);
  std::cout << tools << " " << value << " " << labels << " " << read << " " << lines << " "
            << checked << found_all << "\n";
  return found_all ? 1 : 0;
}
