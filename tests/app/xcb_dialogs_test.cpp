// Dialogs on a real X server: the program's modal frame is shown over an owner window
// on a virtual X display (Xvfb, started by this program) and what the server shows must
// be what the dialog painted. The offscreen platform paints into memory and cannot show
// this.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell/about_wnd.h"
#include "app/shell/msg_wnd.h"
#include "dialogs/name_msg_wnd.h"
#include "tests/app/ui_support.h"
#include "tests/app/xvfb_server.h"
#include "toolkit/combo_popup.h"
#include "toolkit/edit.h"
#include "toolkit/list.h"

extern char** environ;

// On a real display Qt also loads the session bus library, which keeps an allocation for
// the life of the process, and fontconfig keeps its caches; the leak checker of sanitizer
// builds is told to ignore both.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libdbus-1\n"; }

namespace {

using xvfb::ScreenArea;
using xvfb::Settle;
using xvfb::SettleUntilExposed;
using xvfb::SettleUntil;

// The share of the dialog's pixels that the screen shows as the dialog painted them.
double ShownShare(DuiLib::CWindowWnd* w) {
  QWidget* host = uitest::Host(w);
  const QImage shown = ScreenArea(host->geometry());
  const QImage painted = host->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (shown.size() != painted.size()) return 0;
  long same = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) same += shown.pixel(x, y) == painted.pixel(x, y);
  return static_cast<double>(same) / (shown.width() * shown.height());
}

// The whole screen as `xwd -root` dumps it (the tool behind screenshots of the whole
// screen, which reads it window by window through each window's colormap); empty when
// xwd is not installed or its dump does not hold its pixels in 4 bytes each.
QImage ScreenDump() {
  FILE* p = ::popen("xwd -root -silent 2>/dev/null", "r");
  if (!p) return {};
  std::vector<unsigned char> bytes;
  unsigned char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
  ::pclose(p);
  auto field = [&](size_t i) -> uint32_t {  // the header's fields are big-endian
    const unsigned char* b = bytes.data() + 4 * i;
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  };
  if (bytes.size() < 100) return {};
  const uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7), bpp = field(11),
                 bpl = field(12), ncolors = field(19);
  const size_t data = size_t(headerSize) + size_t(ncolors) * 12;
  // Pixels of 24 bits (in 4 bytes each) where windows of several colormaps were merged.
  if ((bpp != 24 && bpp != 32) || bpl < width * 4 || bytes.size() < data + size_t(bpl) * height) return {};
  QImage out(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const unsigned char* px = bytes.data() + data + size_t(y) * bpl + size_t(x) * 4;
      const uint32_t v = byteOrder == 0 ? uint32_t(px[0]) | uint32_t(px[1]) << 8 | uint32_t(px[2]) << 16
                                        : uint32_t(px[3]) | uint32_t(px[2]) << 8 | uint32_t(px[1]) << 16;
      out.setPixel(static_cast<int>(x), static_cast<int>(y), 0xFF000000u | v);
    }
  return out;
}

// The share of the dialog's pixels that `screen` shows as the dialog painted them.
double ShareIn(const QImage& screen, DuiLib::CWindowWnd* w) {
  QWidget* host = uitest::Host(w);
  const QRect r = host->geometry();
  const QImage painted = host->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (!screen.rect().contains(r) || painted.size() != r.size()) return 0;
  long same = 0;
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x) same += screen.pixel(r.x() + x, r.y() + y) == painted.pixel(x, y);
  return static_cast<double>(same) / (r.width() * r.height());
}

// Whether the window behind `w` uses the default colormap of the screen.
bool UsesScreenColormap(DuiLib::CWindowWnd* w) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  bool uses = false;
  if (!xcb_connection_has_error(c)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const auto win = static_cast<xcb_window_t>(uitest::Host(w)->windowHandle()->winId());
    if (auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, win), nullptr)) {
      uses = a->colormap == screen->default_colormap;
      std::free(a);
    }
  }
  xcb_disconnect(c);
  return uses;
}

// Mouse input made by the X server itself (its XTEST extension), as a real mouse makes
// it: the pointer goes to a point of the screen and the left button is pressed and
// released there. False when the server has no XTEST.
bool ServerClick(QPoint at) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  bool done = false;
  static xcb_extension_t xtest = {"XTEST", 0};
  if (!xcb_connection_has_error(c) && xcb_get_extension_data(c, &xtest) &&
      xcb_get_extension_data(c, &xtest)->present) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto fake = [&](uint8_t type, uint8_t detail, int16_t x, int16_t y) {
      // FakeInput: type, detail, time, root, root position; 36 bytes in all.
      unsigned char req[36] = {};
      req[4] = type;
      req[5] = detail;
      std::memcpy(req + 12, &root, 4);
      std::memcpy(req + 24, &x, 2);
      std::memcpy(req + 26, &y, 2);
      iovec parts[3];
      parts[2].iov_base = req;
      parts[2].iov_len = sizeof req;
      xcb_protocol_request_t xr = {1, &xtest, 2, 1};
      xcb_send_request(c, 0, parts + 2, &xr);
    };
    const auto x = static_cast<int16_t>(at.x()), y = static_cast<int16_t>(at.y());
    fake(XCB_MOTION_NOTIFY, 0, x, y);
    fake(XCB_BUTTON_PRESS, 1, x, y);
    fake(XCB_BUTTON_RELEASE, 1, x, y);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // the server has done them
    done = true;
  }
  xcb_disconnect(c);
  return done;
}

// Keys typed on the server's keyboard (its XTEST extension), as a user types them: each
// character's key is pressed and released. They reach whichever window holds the X input
// focus. False when the server has no XTEST or a character has no key.
bool ServerType(const std::string& text) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  bool done = false;
  static xcb_extension_t xtest = {"XTEST", 0};
  if (!xcb_connection_has_error(c) && xcb_get_extension_data(c, &xtest) &&
      xcb_get_extension_data(c, &xtest)->present) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    const uint8_t first = setup->min_keycode, count = static_cast<uint8_t>(setup->max_keycode - first + 1);
    xcb_get_keyboard_mapping_reply_t* map =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, count), nullptr);
    auto keycode = [&](char ch) -> uint8_t {
      if (!map) return 0;
      const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
      for (int k = 0; k < count; ++k)
        if (syms[k * map->keysyms_per_keycode] == static_cast<xcb_keysym_t>(static_cast<unsigned char>(ch)))
          return static_cast<uint8_t>(first + k);
      return 0;
    };
    auto fake = [&](uint8_t type, uint8_t detail) {
      unsigned char req[36] = {};
      req[4] = type;
      req[5] = detail;
      std::memcpy(req + 12, &root, 4);
      iovec parts[3];
      parts[2].iov_base = req;
      parts[2].iov_len = sizeof req;
      xcb_protocol_request_t xr = {1, &xtest, 2, 1};
      xcb_send_request(c, 0, parts + 2, &xr);
    };
    done = true;
    for (char ch : text) {
      const uint8_t code = keycode(ch);
      if (!code) {
        done = false;
        break;
      }
      fake(XCB_KEY_PRESS, code);
      fake(XCB_KEY_RELEASE, code);
    }
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::free(map);
  }
  xcb_disconnect(c);
  return done;
}

// The centre of a control on the screen.
QPoint ScreenCentre(DuiLib::CWindowWnd* w, const char16_t* name) {
  DuiLib::CControlUI* c = uitest::Find(w, name);
  if (!c) return {-1, -1};
  const RECT& r = c->GetPos();
  const POINT p = w->ClientToScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  return {p.x, p.y};
}

// Whether the server has mapped `w`'s native window and shows it (it and all its parents
// are mapped).
bool IsViewable(QWidget* w) {
  if (!w || !w->windowHandle()) return false;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  bool viewable = false;
  if (!xcb_connection_has_error(c)) {
    const auto win = static_cast<xcb_window_t>(w->windowHandle()->winId());
    if (auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, win), nullptr)) {
      viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
      std::free(a);
    }
  }
  xcb_disconnect(c);
  return viewable;
}

// The number of distinct colours in an image: a drop-down that shows its items has text
// and a border on its background, a blank or unpainted one has one or two colours.
int Colours(const QImage& img) {
  std::vector<QRgb> seen;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (std::find(seen.begin(), seen.end(), img.pixel(x, y)) == seen.end()) seen.push_back(img.pixel(x, y));
  return static_cast<int>(seen.size());
}

class OwnerWnd : public DuiLib::WindowImplBase {
 public:
  DuiLib::CDuiString GetSkinFile() override {
    return u"<Window size=\"900,600\" roundcorner=\"6,6\"><VerticalLayout bkcolor=\"#FF2D6A4F\" inset=\"40,40,40,40\">"
           u"<Button name=\"openbtn\" width=\"160\" height=\"40\" bkcolor=\"#FF40916C\"/>"
           u"<Combo name=\"combo\" width=\"160\" height=\"28\" bkcolor=\"#FF1B4332\" dropboxsize=\"0,100\""
           u" dropbkcolor=\"#FF081C15\" dropbordercolor=\"#FF95D5B2\" itemtextcolor=\"#FFFFFFFF\">"
           u"<ListLabelElement text=\"Optical\" height=\"24\"/><ListLabelElement text=\"Coaxial\" height=\"24\"/>"
           u"<ListLabelElement text=\"Analog\" height=\"24\"/></Combo></VerticalLayout></Window>";
  }
  // A click on the owner's button runs `onButton`.
  void OnClick(DuiLib::TNotifyUI& msg) override {
    if (msg.pSender && msg.pSender->GetName() == u"openbtn" && onButton) onButton(GetHWND());
    else WindowImplBase::OnClick(msg);
  }
  std::function<void(HWND)> onButton;
  DuiLib::LPCTSTR GetWindowClassName() const override { return u"XcbOwnerWnd"; }
  // Opens `open` from inside the program's message loop, as a click or a posted message
  // does, and ends the loop when it returns.
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override {
    (void)lParam;
    if (uMsg == WM_TIMER && wParam == kOpenTimer) {
      KillTimer(kOpenTimer);
      if (open) open(GetHWND());
      ::PostQuitMessage(0);
      return 0;
    }
    bHandled = FALSE;
    return 0;
  }
  static constexpr std::uintptr_t kOpenTimer = 7;
  std::function<void(HWND)> open;
};

class XcbDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (xvfb::Server() < 0) GTEST_SKIP() << "no X server: " << xvfb::WhyNone();
    uitest::SetUpSkin();
    LanguageTexts::Instance().SetLanguage(u"en");
    owner_.Create(nullptr, u"owner", DuiLib::UI_WNDSTYLE_FRAME, 0);
    owner_.CenterWindow();
    SettleUntilExposed(uitest::Host(&owner_));
  }
  void TearDown() override {
    if (owner_.GetHWND()) owner_.DestroyWindow();
    if (xvfb::Server() >= 0) Settle();
  }
  OwnerWnd owner_;
};

TEST_F(XcbDialogs, ModalBoxesAreShownAsTheyPaint) {
  struct Case {
    const char* what;
    std::function<int(HWND)> open;
  } cases[] = {
      {"about box", [](HWND o) { return ShowAboutWnd(o, AboutDeviceInfo{}); }},
      {"message box", [](HWND o) { return ShowMsgWnd(o, u"Tips", u"${device_connect_fail}"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    double share = -1;
    uitest::AnswerNextModal([&](DuiLib::CWindowWnd* w) {
      SettleUntilExposed(uitest::Host(w));
      share = ShownShare(w);
      w->Close(0);
    });
    owner_.open = [&](HWND o) { c.open(o); };
    owner_.SetTimer(OwnerWnd::kOpenTimer, 1);
    DuiLib::CPaintManagerUI::MessageLoop();
    EXPECT_GT(share, 0.99) << "the screen does not show what the dialog painted";
  }
}

// As the main window does it: the owner is on the screen, a click of the mouse on its
// button opens a message box over it, and the box's buttons are clicked with the mouse.
TEST_F(XcbDialogs, ABoxOpenedByAClickOverTheShownOwnerIsShownAndTakesClicks) {
  owner_.ShowWindow(true, true);
  SettleUntilExposed(uitest::Host(&owner_));  // a click on a window not yet mapped is lost
  static const char16_t* const captions[3] = {u"OK", u"Cancel", u"Default"};
  bool opened = false;
  int result = -1;
  owner_.onButton = [&](HWND o) {
    opened = true;
    result = ShowMsgWndEx(o, u"Tips", u"${device_connect_fail}", captions, 3);
  };
  double framebuffer = -1, dump = -1;
  bool dumped = false, colormap = false, clicked = false, closed = false;
  uitest::AnswerNextModal([&](DuiLib::CWindowWnd* w) {
    // The screen is read once the box has been mapped, exposed and its frame drawn.
    SettleUntilExposed(uitest::Host(w));
    SettleUntil([&] { return ShownShare(w) > 0.99; }, "the screen to show what the box painted");
    framebuffer = ShownShare(w);
    const QImage shot = ScreenDump();
    dumped = !shot.isNull();
    if (dumped) dump = ShareIn(shot, w);
    colormap = UsesScreenColormap(w);
    const HWND box = w->GetHWND();
    clicked = ServerClick(ScreenCentre(w, u"third_btn"));
    SettleUntil([box] { return !DuiLib::CWindowWnd::FromHandle(box); }, "the click to close the box");
    closed = !DuiLib::CWindowWnd::FromHandle(box);
    if (!closed) w->Close(99);  // the click was lost: the box is closed so that the test goes on
  });
  ASSERT_TRUE(ServerClick(ScreenCentre(&owner_, u"openbtn"))) << "the X server has no XTEST extension";
  // The program's event loop takes the click from the server; the box runs its own loop.
  SettleUntil([&] { return opened; }, "the click to reach the owner's button");
  ASSERT_TRUE(opened) << "the click on the owner's button did not reach it";
  EXPECT_GT(framebuffer, 0.99) << "the screen does not show what the box painted";
  if (dumped) EXPECT_GT(dump, 0.99) << "a dump of the whole screen does not show what the box painted";
  else std::printf("no dump of the whole screen from xwd: it was not checked\n");
  EXPECT_TRUE(colormap) << "the box's window does not use the screen's colormap";
  EXPECT_TRUE(clicked) << "the X server has no XTEST extension";
  EXPECT_TRUE(closed) << "the click on the box's button did not reach it";
  EXPECT_EQ(result, 2) << "the box did not end with its third button's result";
}

// A combo of a shown window is opened by a click of the mouse, its drop-down is on the
// screen with its items, and a click on an item selects it and closes the drop-down.
TEST_F(XcbDialogs, AComboOpenedByAClickShowsItsItemsAndTakesAPick) {
  owner_.ShowWindow(true, true);
  SettleUntilExposed(uitest::Host(&owner_));
  auto* combo = static_cast<DuiLib::CComboUI*>(uitest::Find(&owner_, u"combo"));
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->GetCurSel(), -1);
  ASSERT_TRUE(ServerClick(ScreenCentre(&owner_, u"combo"))) << "the X server has no XTEST extension";
  SettleUntil([combo] { return combo->GetPopup() && IsViewable(combo->GetPopup()); }, "the drop-down to open");
  DuiLib::CComboPopup* popup = combo->GetPopup();
  ASSERT_NE(popup, nullptr) << "the click on the combo left no drop-down open";
  for (int i = 0; i < 4; ++i) Settle();  // later events (the button's release) must not close it
  ASSERT_EQ(combo->GetPopup(), popup) << "the drop-down closed again after the click that opened it";
  EXPECT_TRUE(IsViewable(popup)) << "the drop-down's window is not mapped";
  SettleUntilExposed(popup);  // the screen is read once the drop-down has been drawn
  const QRect area = popup->geometry();
  const QImage shown = ScreenArea(area);
  const QImage painted = popup->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), painted.size());
  long same = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) same += shown.pixel(x, y) == painted.pixel(x, y);
  EXPECT_GT(static_cast<double>(same) / (shown.width() * shown.height()), 0.99)
      << "the screen does not show what the drop-down painted";
  EXPECT_GT(Colours(shown), 4) << "the drop-down on the screen shows no items";
  // It opens below the combo, as wide as the combo.
  const QPoint below = uitest::Host(&owner_)->mapToGlobal(QPoint(combo->GetPos().left, combo->GetPos().bottom));
  EXPECT_EQ(area.topLeft(), below);
  EXPECT_EQ(area.width(), combo->GetWidth());

  const QPoint item = popup->mapToGlobal(popup->ItemRect(2).center());
  ASSERT_TRUE(ServerClick(item));
  SettleUntil([combo] { return combo->GetCurSel() == 2; }, "the pick to select the item");
  EXPECT_EQ(combo->GetCurSel(), 2) << "the click on the third item did not select it";
  EXPECT_EQ(combo->GetText(), u"Analog");
  EXPECT_FALSE(combo->IsDropped()) << "the drop-down stayed open after the pick";
}

// The scene-name box takes the keys as soon as it is open, with no window manager to hand
// it the focus and no click into it: what the user types lands in the name.
TEST_F(XcbDialogs, TheNameBoxTakesTypingAsSoonAsItOpens) {
  owner_.ShowWindow(true, true);
  SettleUntilExposed(uitest::Host(&owner_));
  char16_t name[eqmodel::kSceneNameUnits] = {u'A'};
  std::u16string typed;
  bool typedOk = false;
  uitest::AnswerNextModal([&](DuiLib::CWindowWnd* w) {
    SettleUntilExposed(uitest::Host(w));
    typedOk = ServerType("bc");
    auto* edit = static_cast<DuiLib::CEditUI*>(uitest::Find(w, u"name_edt"));
    for (int i = 0; i < 50 && edit && edit->GetText() != u"bc"; ++i) Settle();
    typed = edit ? edit->GetText() : u"<missing>";
    uitest::Click(w, u"cancel_btn");
  });
  owner_.open = [&](HWND o) { ShowNameMsgWnd(o, name); };
  owner_.SetTimer(OwnerWnd::kOpenTimer, 1);
  DuiLib::CPaintManagerUI::MessageLoop();
  ASSERT_TRUE(typedOk) << "the X server has no XTEST extension or no keys for the letters";
  // The name it opened with is selected, so the typing takes its place.
  EXPECT_EQ(typed, u"bc") << "the keys typed into the open name box did not reach its name";
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (test discovery) needs no server.
  if (!::testing::GTEST_FLAG(list_tests)) xvfb::Start("1600x1000");
  const int rc = RUN_ALL_TESTS();
  xvfb::Stop();
  return rc;
}
