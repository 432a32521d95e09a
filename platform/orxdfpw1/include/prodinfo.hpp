// ORXDFPW1: the product information in HTML form, and whether the project
// manager's form is offered. Linux has neither: the answers are false unless
// a test sets them, and showing is recorded.
#pragma once

#include <string>
#include <vector>

class IWindow;

bool isProductInformationHTM();
// Whether the integration library's product information may be shown.
bool isProductInformationPHM();
// MODE 1 at start, 0 from a menu; OWNER the window that asks.
void showHTMProductInformation(int mode, IWindow *owner);

// Test support.
void setProductInformationHTM(bool html);
void setProductInformationPHM(bool offered);
std::vector<std::string> &productInformationCalls();
