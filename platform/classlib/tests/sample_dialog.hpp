// The dialog of the pixel and presenter tests: a row of push buttons in a
// set canvas, a checked check box, an entry field with text, a details-view
// container of three rows with the cursor on the second, and a hidden
// static text.
#pragma once

#include "icanvas.hpp"
#include "icnrctl.hpp"
#include "icontrol.hpp"
#include "iframe.hpp"

#include <memory>
#include <string>

struct SampleDialog {
  explicit SampleDialog(long x = 0, long y = 0)
      : frame(5136, nullptr, nullptr, IRectangle(IPoint(x, y), IPoint(x + 400, y + 300)),
              IFrameWindow::noStyle | IFrameWindow::visible, "Sample") {
    buttons.setMargin(ISize(10, 10)).setPad(ISize(10, 10));
    for (IPushButton *button : {&ok, &cancel, &help})
      button->setMinimumSize(ISize(80, 24));
    ok.setText("OK");
    cancel.setText("Cancel");
    help.setText("Help");
    buttons.layout();
    check.setText("Match case");
    check.select();
    field.setForegroundColor(IColor(0, 0, 160));
    field.setText("needle");
    column.setHeadingText("Name").setDisplayWidth(200).showVerticalSeparator();
    container.addColumn(&column);
    for (const char *name : {"first", "second", "third"}) {
      auto object = std::make_unique<IContainerObject>(name);
      object->setFieldText(0, name);
      rows[count++] = container.addObject(std::move(object));
    }
    container.setCursor(rows[1]);
    hidden.setBackgroundColor(IColor(255, 0, 0));
    hidden.hide();
  }

  IFrameWindow frame;
  ISetCanvas buttons{5137, &frame, &frame, IRectangle(IPoint(0, 250), IPoint(400, 300))};
  IPushButton ok{1, &buttons, &frame, IRectangle(), IControl::tabStop | IPushButton::defaultButton};
  IPushButton cancel{2, &buttons, &frame};
  IPushButton help{16007, &buttons, &frame};
  ICheckBox check{5138, &frame, &frame, IRectangle(IPoint(10, 10), IPoint(200, 30))};
  IEntryField field{5139, &frame, &frame, IRectangle(IPoint(10, 40), IPoint(200, 60))};
  IContainerControl container{5140, &frame, &frame, IRectangle(IPoint(10, 70), IPoint(390, 240))};
  IContainerColumn column{0};
  IStaticText hidden{5141, &frame, &frame, IRectangle(IPoint(220, 10), IPoint(390, 60))};
  IContainerObject *rows[3] = {};
  int count = 0;
};
