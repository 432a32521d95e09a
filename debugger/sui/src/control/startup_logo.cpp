// The product information shown while the control object starts.
#include "control/session_parts.hpp"

#include "control/control_object.hpp"
#include "dialogs/product_information_dialog.hpp"
#include "prodinfo.hpp"
#include "services/session_services.hpp"
#include "the_control_object.hpp"

namespace {
constexpr uint32_t kLogoMs = 2000;
}

StartupLogo::StartupLogo(IWindow *owner) {
  if (isProductInformationHTM()) {
    showHTMProductInformation(1, owner);
    return;
  }
  Integration *integration =
      theControlObject != nullptr ? theControlObject->integration() : nullptr;
  if (isProductInformationPHM() && integration != nullptr &&
      integration->showProductInformation(owner, 1) != 0)
    return;
  // Runs until the timer or OK closes it, then goes at once.
  ProductInformationDialog logo(owner, kLogoMs, currentSessionServices(), nullptr);
}
