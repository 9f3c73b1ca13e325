// The colours of the line edit that an edit box opens while it is typed in.
#include <gtest/gtest.h>

#include <QColor>
#include <QLineEdit>
#include <QWidget>

#include "test_window.h"
#include "toolkit/edit.h"
#include "toolkit/host_widget.h"

namespace tktest {
namespace {

using driver::UiDriver;

double Lightness(QColor c) { return (0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue()) / 255.0; }

TEST(EditColours, TheOpenEditKeepsTheSkinsColoursAndReadableText) {
  struct Case {
    const char* what;
    const char16_t* attrs;
    bool darkBackground;  // what shows behind the typed text
    QColor text;          // the line edit's text colour
  } cases[] = {
      {"dark skin, light text, no colours of its own", uR"(textcolor="#FFE4E7EB")", true, QColor(0xE4, 0xE7, 0xEB)},
      {"native colours given", uR"(textcolor="#FFE4E7EB" nativebkcolor="#FF20242C" nativetextcolor="#FFF0F0F0")", true,
       QColor(0xF0, 0xF0, 0xF0)},
      {"light background with light text", uR"(textcolor="#FFE4E7EB" bkcolor="#FFF4F4F4")", false, QColor(0, 0, 0)},
      {"dark background with dark text", uR"(textcolor="#FF202020" nativebkcolor="#FF101010")", true,
       QColor(255, 255, 255)},
  };
  UiDriver::Init();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestWindow w(Layout(u"<Container bkcolor=\"#FF1B1E24\"><Edit name=\"e\" float=\"true\" pos=\"10,10,210,40\" text=\"1\" " +
                        std::u16string(c.attrs) + u"/></Container>"));
    w.Open();
    auto* e = w.Get<CEditUI>(u"e");
    UiDriver::Click(e);
    ASSERT_TRUE(e->IsEditing());
    QWidget* host = w.GetHost();
    auto* line = host->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->palette().color(QPalette::Text), c.text);
    // A point of the line edit right of the short text shows its background.
    const QImage shot = host->grab().toImage();
    const QColor behind = shot.pixelColor(190, 25);
    EXPECT_EQ(Lightness(behind) < 0.5, c.darkBackground) << behind.name().toStdString();
    EXPECT_GT(std::abs(Lightness(behind) - Lightness(line->palette().color(QPalette::Text))), 0.4);
    w.DestroyWindow();
    UiDriver::Pump();
  }
}

}  // namespace
}  // namespace tktest
