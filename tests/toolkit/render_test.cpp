// Rendering a sample window with Chinese text to PNG.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "test_window.h"
#include "toolkit/edit.h"
#include "toolkit/list.h"
#include "toolkit/slider.h"

namespace tktest {
namespace {

using driver::UiDriver;

// Builds one dark-themed window from inline layout XML, draws it to PNG files at 96 and 144 DPI
// and checks the files through Qt. The layout fixes the numbers tested below: the client size of
// 420 x 260, the inset of 12,8,12,12 and the 24 pixel title row. The picture is checked by
// sampling one background pixel and counting light text pixels, not against a stored image, so
// small differences in glyph shapes do not matter.
const char16_t* kSample = uR"(<Window size="420,260" caption="0,0,0,32">
  <Font id="0" name="WenQuanYi Micro Hei" size="12" default="true"/>
  <Font id="1" name="WenQuanYi Micro Hei" size="16" bold="true"/>
  <Default name="Button" value="bkcolor=&quot;#FF252A33&quot; hotbkcolor=&quot;#FF2E3440&quot; bordercolor=&quot;#FF343A46&quot; bordersize=&quot;1&quot; borderround=&quot;6,6&quot; textcolor=&quot;#FFE4E7EB&quot;"/>
  <VerticalLayout bkcolor="#FF1B1E24" inset="12,8,12,12" childpadding="8">
    <HorizontalLayout height="24">
      <Label name="title" text="Zivra DSP 音频调音" font="1" textcolor="#FFE4E7EB"/>
      <Button name="closebtn" width="24" text="×"/>
    </HorizontalLayout>
    <HorizontalLayout height="28" childpadding="8">
      <Label text="输入源" width="60" textcolor="#FF9AA3AE"/>
      <Combo name="src" width="120" bkcolor="#FF252A33" bordercolor="#FF343A46" bordersize="1" textcolor="#FFE4E7EB">
        <ListLabelElement text="蓝牙"/><ListLabelElement text="高电平"/>
      </Combo>
      <Option name="mute" text="静音" width="70" group="m" bkcolor="#FF252A33" selectedbkcolor="#FFE5484D" textcolor="#FFE4E7EB"/>
    </HorizontalLayout>
    <HorizontalLayout height="28" childpadding="8">
      <Label text="主音量" width="60" textcolor="#FF9AA3AE"/>
      <Slider name="vol" min="0" max="60" value="40" thumbsize="12,18" bkcolor="#FF343A46" forecolor="#FF19B3C7" thumbcolor="#FFE4E7EB" height="6" padding="0,11,0,0"/>
      <Edit name="vol_edt" width="70" text="-5.0 dB" bkcolor="#FF252A33" bordercolor="#FF343A46" bordersize="1" textcolor="#FFE4E7EB" align="center"/>
    </HorizontalLayout>
    <Text text="本窗口用于检查中文字体的显示：频率、增益、品质因数 Q、延时与相位。" textcolor="#FFE4E7EB" height="44"/>
    <HorizontalLayout height="30" childpadding="10">
      <Control/>
      <Button name="confirm_btn" text="确定" width="90"/>
      <Button name="cancel_btn" text="取消" width="90"/>
    </HorizontalLayout>
  </VerticalLayout></Window>)";

TEST(RenderTest, SampleWindowWithChineseTextRendersToPng) {
  UiDriver::Init();
  TestWindow w(kSample);
  w.Open();
  w.Get<CComboUI>(u"src")->SelectItem(1, false);
  w.Get<COptionUI>(u"mute")->Selected(true, false);
  // ZIVRA_RENDER_DIR, when set, picks the folder for the PNG files so they can be looked at
  // afterwards; otherwise they go to the system's temporary folder.
  const char* dir = std::getenv("ZIVRA_RENDER_DIR");
  std::string path = (std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) /
                      "zivra_toolkit_sample.png").string();
  ASSERT_TRUE(UiDriver::RenderToPng(&w, path));
  QImage img(QString::fromStdString(path));
  ASSERT_EQ(img.width(), 420);
  ASSERT_EQ(img.height(), 260);
  // Background is the window colour; the title row holds light text pixels.
  EXPECT_EQ(img.pixel(3, 250) & 0xFFFFFF, 0x1B1E24u);
  // The loops cover x 12 to 199 and y 8 to 31, which is the left part of the title row inside the
  // inset. The background has a gray level near 30 and the title colour one near 230, so 150
  // counts only pixels that are mostly text.
  int light = 0;
  for (int y = 8; y < 32; ++y)
    for (int x = 12; x < 200; ++x)
      if (qGray(img.pixel(x, y)) > 150) ++light;
  EXPECT_GT(light, 40);
  // The same window at 150 %: every size, padding and font grows about the top-left.
  w.PM().SetDPI(144);
  // Dropping the last four characters removes ".png" before the new ending is added.
  std::string path150 = path.substr(0, path.size() - 4) + "_150.png";
  ASSERT_TRUE(UiDriver::RenderToPng(&w, path150));
  QImage big(QString::fromStdString(path150));
  // 144 / 96 = 1.5, so 420 x 260 becomes 630 x 390.
  EXPECT_EQ(big.width(), 630);
  EXPECT_EQ(big.height(), 390);
  w.DestroyWindow();
  UiDriver::Pump();
}

}  // namespace
}  // namespace tktest
