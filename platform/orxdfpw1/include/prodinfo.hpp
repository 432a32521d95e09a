// ORXDFPW1: the product information in HTML form. Linux has none: the
// answer is false unless a test sets it, and showing is recorded.
#pragma once

#include <string>
#include <vector>

class IWindow;

bool isProductInformationHTM();
// MODE 1 at start, 0 from a menu; OWNER the window that asks.
void showHTMProductInformation(int mode, IWindow *owner);

// Test support.
void setProductInformationHTM(bool html);
std::vector<std::string> &productInformationCalls();
