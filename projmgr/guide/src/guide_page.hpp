// The frame of every guide page: a numbered heading, a description and the
// client area the page fills with its controls.
#pragma once

#include <icanvas.hpp>
#include <icontrol.hpp>
#include <ifont.hpp>
#include <istring.hpp>

class INotebook;
class KenGuideBook;

class GuidePage : public IMultiCellCanvas {
public:
  GuidePage(unsigned long id, KenGuideBook *book, INotebook *notebook);
  ~GuidePage() override;

  // The title from the language library, shown in the heading as it is.
  bool setTitle(unsigned long id);
  bool setDescription(unsigned long id);
  IString title() const { return title_; }
  IStaticText &headingText() { return heading; }
  IStaticText &descriptionText() { return description; }

protected:
  KenGuideBook *book_;
  IMultiCellCanvas client;
  IFont headingFont;
  IFont textFont;
  IStaticText heading;
  IStaticText description;
  IString title_;
};

// A guide page laid out in one column.
class PlainPage : public GuidePage {
public:
  PlainPage(unsigned long id, KenGuideBook *book, INotebook *notebook);
};
