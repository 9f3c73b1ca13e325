// Menus: building from XML with nested sub-menus, lookups at any depth, enabled, visible,
// icons, the check-state table, resizing, closing, and the posted MenuCmd record.
#include <gtest/gtest.h>

#include "test_window.h"
#include <QApplication>
#include <QWidget>

#include "platform/wstr.h"
#include "toolkit/host_widget.h"
#include "toolkit/menu.h"

namespace tktest {
namespace {

using driver::UiDriver;

// The top level holds five items and one line, the numbers behind the height checks. "hidden_item"
// and "disabled_item" start out as ordinary items; the tests that need them hidden or disabled set
// that themselves.
const char16_t* kMenu = uR"(<Menu itemheight="30" minwidth="120" inset="0,4,0,4" bkcolor="#FF22262E" bordersize="1" bordercolor="#FF3D4452">
    <MenuElement name="菜单" text="Menu" checkitem="true"/>
    <MenuElement name="option_item_about" text="About" userdata="about data"/>
    <MenuElement name="output_menu_front" text="Front">
      <MenuElement name="output_menu_front_left" text="Left">
        <MenuElement name="output_menu_front_left_high_freq" text="Tweeter" userdata="1"/>
        <MenuElement name="output_menu_front_left_low_freq" text="Woofer" userdata="3"/>
      </MenuElement>
    </MenuElement>
    <MenuElement line="true"/>
    <MenuElement name="hidden_item" text="Hidden"/>
    <MenuElement name="disabled_item" text="Disabled"/>
  </Menu>)";

// Holds copies, because the posted record is freed in the handler. The count tells "no click
// arrived" from a click whose fields happen to be empty.
struct Clicked {
  std::u16string name, userdata, text;
  BOOL checked = FALSE;
  LPARAM item = 0;
  int count = 0;
};

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UiDriver::Init();
    main = std::make_unique<TestWindow>(Layout(u"<VerticalLayout><Button name='btn' height='30' width='80'/><Control/></VerticalLayout>", 600, 400));
    main->onMessage = [this](UINT msg, WPARAM wp, LPARAM lp, BOOL& handled) -> LRESULT {
      // Other messages are marked as not handled, so the window goes on treating them in its usual
      // way.
      if (msg != WM_MENUCLICK) {
        handled = FALSE;
        return 0;
      }
      // The message carries ownership of the record: whoever handles it must free it, and only
      // after the strings have been copied.
      auto* cmd = reinterpret_cast<MenuCmd*>(wp);
      clicked.name = cmd->szName;
      clicked.userdata = cmd->szUserData;
      clicked.text = cmd->szText;
      clicked.checked = cmd->bChecked;
      // Kept as a number and only compared with an item's address, never followed.
      clicked.item = lp;
      ++clicked.count;
      CPaintManagerUI::FreeRecord(cmd);
      handled = TRUE;
      return 0;
    };
    main->Open();
  }
  void TearDown() override {
    // The menu object goes first, then any menus still open. The pump delivers waiting clicks
    // while the main window still exists; one test has already destroyed that window, hence the
    // check.
    menu.reset();
    CMenuWnd::DestroyMenu();
    UiDriver::Pump();
    if (main && main->GetHWND()) main->DestroyWindow();
    UiDriver::Pump();
  }
  // Assigning the new object deletes the previous menu, so pointers from an earlier call, to the
  // menu or to its items, are dangling afterwards.
  CMenuWnd* Open(POINT pt = {100, 100}) {
    menu = std::make_unique<CMenuWnd>();
    menu->Init(nullptr, kMenu, pt, &main->PM());
    // Items have no usable rectangles before a layout pass, and the driver needs them to aim
    // clicks and moves.
    LayoutMenu(menu.get());
    return menu.get();
  }
  static void LayoutMenu(CMenuWnd* m) {
    if (m) m->GetPaintManager()->UpdateLayout();
  }
  // Lays the menu out again first, so positions are current even for a sub-menu that has just
  // opened. Unlike LayoutMenu it does not accept null.
  static CControlUI* Item(CMenuWnd* m, const char16_t* name) {
    LayoutMenu(m);
    return m->GetPaintManager()->FindControl(name);
  }
  std::unique_ptr<TestWindow> main;
  std::unique_ptr<CMenuWnd> menu;
  Clicked clicked;
};

TEST_F(MenuTest, ItemsAreFoundByNameAtAnyDepth) {
  CMenuWnd* m = Open();
  ASSERT_NE(m->GetMenuUI(), nullptr);
  for (const char16_t* name : {u"菜单", u"option_item_about", u"output_menu_front", u"output_menu_front_left",
                               u"output_menu_front_left_high_freq", u"output_menu_front_left_low_freq"})
    EXPECT_NE(m->FindMenuItem(name), nullptr) << wstr::WideToUtf8(name);
  EXPECT_EQ(m->FindMenuItem(u"no_such_item"), nullptr);
  EXPECT_TRUE(m->FindMenuItem(u"output_menu_front")->HasSubMenu());
  EXPECT_FALSE(m->FindMenuItem(u"option_item_about")->HasSubMenu());
  // Just one window is open, so the nested items above were found without opening their sub-menus.
  EXPECT_EQ(CMenuWnd::OpenMenus().size(), 1u);
}

TEST_F(MenuTest, AClickPostsAMenuCmdAndClosesTheMenus) {
  CMenuWnd* m = Open();
  CControlUI* about = Item(m, u"option_item_about");
  ASSERT_NE(about, nullptr);
  // Taken before the click, as the address that the command must report as its source.
  const LPARAM source = reinterpret_cast<LPARAM>(m->FindMenuItem(u"option_item_about"));
  UiDriver::Click(about);
  // The menus close within the click itself, but the command is only posted: it reaches the main
  // window at the Pump below.
  EXPECT_TRUE(CMenuWnd::OpenMenus().empty());
  EXPECT_FALSE(m->IsWindowVisible());  // hidden before the click is handled
  UiDriver::Pump();
  EXPECT_EQ(clicked.count, 1);
  EXPECT_EQ(clicked.name, u"option_item_about");
  EXPECT_EQ(clicked.userdata, u"about data");
  EXPECT_EQ(clicked.text, u"About");
  EXPECT_EQ(clicked.checked, FALSE);
  EXPECT_EQ(clicked.item, source);
  EXPECT_FALSE(::IsWindow(m->GetHWND()));  // the window is gone, the object stays
}

TEST_F(MenuTest, AClickQueuedForAWindowThatClosesIsReleased) {
  CMenuWnd* m = Open();
  UiDriver::Click(Item(m, u"option_item_about"));
  // The main window goes before the click is delivered: the command record is released
  // by the dispatcher (the sanitizer build reports it otherwise).
  main->DestroyWindow();
  // The fixture's handler must not have run, so the count stays 0.
  UiDriver::Pump();
  EXPECT_EQ(clicked.count, 0);
}

TEST_F(MenuTest, SubMenusOpenOnHoverAndTheirLeavesReportTheOriginalItem) {
  CMenuWnd* m = Open();
  CControlUI* front = Item(m, u"output_menu_front");
  UiDriver::Move(front, POINT{10, 10});
  // Hovering is enough to open the sub-menu, and it can be read right after the move, without a
  // pump.
  CMenuWnd* sub = m->GetSubMenu();
  ASSERT_NE(sub, nullptr);
  // The sub-menu opens on the right of its parent, level with its item.
  EXPECT_EQ(sub->GetWindowRect().left, m->GetWindowRect().right);
  EXPECT_EQ(sub->GetWindowRect().top, m->GetWindowRect().top + front->GetPos().top);
  UiDriver::Move(Item(sub, u"output_menu_front_left"), POINT{10, 10});
  CMenuWnd* subsub = sub->GetSubMenu();
  ASSERT_NE(subsub, nullptr);
  EXPECT_EQ(CMenuWnd::OpenMenus().size(), 3u);
  // Moving to another item of the first menu closes the deeper ones.
  UiDriver::Move(Item(m, u"option_item_about"), POINT{10, 10});
  EXPECT_EQ(m->GetSubMenu(), nullptr);
  EXPECT_EQ(CMenuWnd::OpenMenus().size(), 1u);

  // The address comes from the first menu's own tree, while the click below lands in the third
  // window. The command must name the item the opener knows, not the one shown in the sub-menu.
  const LPARAM source = reinterpret_cast<LPARAM>(m->FindMenuItem(u"output_menu_front_left_low_freq"));
  // The move to "About" has closed the deeper menus, so the path is hovered again, one level at a
  // time.
  UiDriver::Move(Item(m, u"output_menu_front"), POINT{10, 10});
  UiDriver::Move(Item(m->GetSubMenu(), u"output_menu_front_left"), POINT{10, 10});
  UiDriver::Click(Item(m->GetSubMenu()->GetSubMenu(), u"output_menu_front_left_low_freq"));
  UiDriver::Pump();
  EXPECT_EQ(clicked.name, u"output_menu_front_left_low_freq");
  EXPECT_EQ(clicked.userdata, u"3");
  EXPECT_EQ(clicked.item, source);
  EXPECT_TRUE(CMenuWnd::OpenMenus().empty());
}

TEST_F(MenuTest, DisabledItemsDoNothingAndSubMenusCopyTheStateSetByTheOpener) {
  CMenuWnd* m = Open();
  // States are set on the first menu's items before any sub-menu is open. Opening one copies them,
  // so the order matters.
  m->FindMenuItem(u"disabled_item")->SetEnabled(false);
  m->FindMenuItem(u"output_menu_front_left_high_freq")->SetEnabled(false);
  m->FindMenuItem(u"output_menu_front_left_low_freq")->SetIcon(u"right.png");
  m->FindMenuItem(u"output_menu_front_left_low_freq")->SetIconSize(18, 18);
  UiDriver::Click(Item(m, u"disabled_item"));
  UiDriver::Pump();
  EXPECT_EQ(clicked.count, 0);
  // A click on a disabled item neither posts a command nor closes the menu.
  EXPECT_EQ(CMenuWnd::OpenMenus().size(), 1u);

  UiDriver::Move(Item(m, u"output_menu_front"), POINT{10, 10});
  UiDriver::Move(Item(m->GetSubMenu(), u"output_menu_front_left"), POINT{10, 10});
  CMenuWnd* leaves = m->GetSubMenu()->GetSubMenu();
  ASSERT_NE(leaves, nullptr);
  auto* tweeter = static_cast<CMenuElementUI*>(Item(leaves, u"output_menu_front_left_high_freq"));
  auto* woofer = static_cast<CMenuElementUI*>(Item(leaves, u"output_menu_front_left_low_freq"));
  EXPECT_FALSE(tweeter->IsEnabled());
  EXPECT_EQ(woofer->GetIcon(), u"right.png");
  EXPECT_EQ(woofer->GetIconSize(), (SIZE{18, 18}));
  UiDriver::Click(tweeter);
  UiDriver::Pump();
  EXPECT_EQ(clicked.count, 0);
}

TEST_F(MenuTest, ResizeFollowsTheVisibleItemsAndTheMainWindowsScale) {
  CMenuWnd* m = Open();
  const RECT before = m->GetWindowRect();
  EXPECT_EQ(before.bottom - before.top, 4 + 5 * 30 + 9 + 4);  // five items, a line, the inset
  EXPECT_EQ(before.left, 100);
  EXPECT_EQ(before.top, 100);
  // Hiding the items is followed by an explicit ResizeMenu: three items and the line give 4 + 90 +
  // 9 + 4 = 107, and the top-left corner stays in place.
  m->FindMenuItem(u"hidden_item")->SetVisible(false);
  m->FindMenuItem(u"disabled_item")->SetVisible(false);
  m->ResizeMenu();
  const RECT after = m->GetWindowRect();
  EXPECT_EQ(after.bottom - after.top, 4 + 3 * 30 + 9 + 4);
  EXPECT_EQ(after.left, 100);

  // The first menu is closed before the scale changes, and the next one takes the main window's
  // 150 % when it opens: items of 45 and an inset of 6, so 251 in all.
  CMenuWnd::DestroyMenu();
  main->PM().SetDPI(144);
  m = Open();
  const RECT scaled = m->GetWindowRect();
  EXPECT_EQ(scaled.bottom - scaled.top, 6 + 5 * 45 + 14 + 6);  // the 9-pixel line rounds to 14
  EXPECT_EQ(Item(m, u"option_item_about")->GetHeight(), 45);
}

TEST_F(MenuTest, RendersItemsTicksAndSubMenuArrows) {
  CMenuWnd* m = Open();
  // The check-state table is static and outlives the menu, so the tick is taken back at the end;
  // otherwise later tests would start with it.
  CMenuWnd::SetMenuItemInfo(u"菜单", true);
  m->FindMenuItem(u"disabled_item")->SetEnabled(false);
  UiDriver::Move(Item(m, u"output_menu_front"), POINT{10, 10});
  ASSERT_TRUE(UiDriver::RenderToPng(m, ZIVRA_RENDER_DIR "/menu.png"));
  ASSERT_TRUE(UiDriver::RenderToPng(m->GetSubMenu(), ZIVRA_RENDER_DIR "/submenu.png"));
  // The point lies below the top inset of 4 and two items of 30, in the middle of the third,
  // "Front", which stays hot while its sub-menu is open. The mask drops the alpha byte.
  EXPECT_EQ(UiDriver::PixelAt(m, 12, 4 + 2 * 30 + 15) & 0xFFFFFF, 0x163F47u);  // the hot item's background
  CMenuWnd::SetMenuItemInfo(u"菜单", false);
}

// Every item spans the menu: the separator is a line across it in a colour that reads on
// the menu's background, and the items (their hot backgrounds and sub-menu arrows) end at
// the same right edge.
TEST_F(MenuTest, ItemsSpanTheMenuAndTheSeparatorShows) {
  CMenuWnd* m = Open();
  LayoutMenu(m);
  const RECT client = m->GetClientRect();
  int right = -1;
  for (const char16_t* name : {u"菜单", u"option_item_about", u"output_menu_front", u"hidden_item"}) {
    const RECT r = m->FindMenuItem(name)->GetPos();
    if (right < 0) right = r.right;
    EXPECT_EQ(r.right, right) << wstr::WideToUtf8(name);
  }
  EXPECT_GE(right, client.right - 2);
  CControlUI* line = nullptr;
  for (int i = 0; i < m->GetMenuUI()->GetCount(); ++i)
    if (auto* e = static_cast<CMenuElementUI*>(m->GetMenuUI()->GetItemAt(i)->GetInterface(DUI_CTR_MENUELEMENT)); e && e->IsLine())
      line = e;
  ASSERT_NE(line, nullptr);
  const RECT lr = line->GetPos();
  EXPECT_EQ(lr.right, right);
  const int y = (lr.top + lr.bottom) / 2;
  for (int x : {client.right / 4, client.right / 2, client.right * 3 / 4})
    EXPECT_EQ(UiDriver::PixelAt(m, x, y) & 0xFFFFFF, 0x4A5261u) << x;
}

TEST_F(MenuTest, AlignmentPutsTheGivenCornerAtThePoint) {
  menu = std::make_unique<CMenuWnd>();
  // With these flags the point is the bottom-right corner, so the menu extends up and to the left
  // of it.
  menu->Init(nullptr, kMenu, POINT{400, 300}, &main->PM(), nullptr, eMenuAlignment_Right | eMenuAlignment_Bottom);
  const RECT rc = menu->GetWindowRect();
  EXPECT_EQ(rc.right, 400);
  EXPECT_EQ(rc.bottom, 300);
}

TEST_F(MenuTest, TheCheckStateTableTicksItemsAndCheckItemsToggle) {
  // The state is stored by item name before any menu exists, and a menu opened later picks it up.
  CMenuWnd::SetMenuItemInfo(u"菜单", true);
  bool checked = false;
  ASSERT_TRUE(CMenuWnd::GetMenuItemInfo(u"菜单", &checked));
  EXPECT_TRUE(checked);
  CMenuWnd* m = Open();
  EXPECT_TRUE(m->FindMenuItem(u"菜单")->GetChecked());
  EXPECT_FALSE(m->FindMenuItem(u"option_item_about")->GetChecked());
  // The click turns the tick off, so both the posted command and the table must then say false.
  UiDriver::Click(Item(m, u"菜单"));
  UiDriver::Pump();
  EXPECT_EQ(clicked.name, u"菜单");
  EXPECT_EQ(clicked.checked, FALSE);  // the state after the click
  ASSERT_TRUE(CMenuWnd::GetMenuItemInfo(u"菜单", &checked));
  EXPECT_FALSE(checked);

  // States can also be handed to Init for a single menu, without setting them in the table first.
  MenuCheckInfo info{{u"option_item_about", true}};
  menu = std::make_unique<CMenuWnd>();
  menu->Init(nullptr, kMenu, POINT{100, 100}, &main->PM(), &info);
  EXPECT_TRUE(menu->FindMenuItem(u"option_item_about")->GetChecked());
  // Cleared in the static table too, so that no tick for this item reaches a later test.
  CMenuWnd::SetMenuItemInfo(u"option_item_about", false);
}

TEST_F(MenuTest, APressOutsideTheMenusOrEscapeClosesThem) {
  CMenuWnd* m = Open();
  UiDriver::Move(Item(m, u"output_menu_front"), POINT{10, 10});
  ASSERT_EQ(CMenuWnd::OpenMenus().size(), 2u);
  // The press goes to the main window, away from both menus. It closes the whole chain, not just
  // the deepest menu, and posts no command.
  UiDriver::PressAt(main.get(), POINT{300, 300});
  UiDriver::ReleaseAt(main.get(), POINT{300, 300});
  EXPECT_TRUE(CMenuWnd::OpenMenus().empty());
  UiDriver::Pump();
  EXPECT_EQ(clicked.count, 0);

  m = Open();
  UiDriver::Key(m, VK_ESCAPE);
  EXPECT_TRUE(CMenuWnd::OpenMenus().empty());
}

// The keys walk the menus as a user expects of a menu: Up and Down mark the items that can
// be chosen (lines, hidden and disabled items are passed over, the ends wrap round), Right
// and Return open a sub-menu with its first item marked, Left and Escape close only the
// innermost sub-menu, Return chooses a leaf and Escape in the first menu closes them all.
// The keys go to the first menu, which holds the keyboard focus.
TEST_F(MenuTest, TheKeysWalkTheItemsAndTheSubMenus) {
  CMenuWnd* m = Open();
  // The first menu is the active window, as a window system makes it.
  static_cast<QWidget*>(m->GetHost())->activateWindow();
  UiDriver::Pump();
  ASSERT_EQ(CMenuWnd::OpenMenus().size(), 1u);
  m->FindMenuItem(u"hidden_item")->SetVisible(false);
  m->FindMenuItem(u"disabled_item")->SetEnabled(false);
  m->ResizeMenu();
  LayoutMenu(m);
  auto marked = [](CMenuWnd* w) {
    CMenuElementUI* e = w ? w->GetMarkedItem() : nullptr;
    return e ? e->GetName() : CDuiString(u"<none>");
  };
  const struct {
    WPARAM key;
    const char16_t* root;
  } walk[] = {{VK_DOWN, u"菜单"}, {VK_DOWN, u"option_item_about"}, {VK_DOWN, u"output_menu_front"},
              {VK_DOWN, u"菜单"}, {VK_UP, u"output_menu_front"}};
  for (const auto& step : walk) {
    UiDriver::Key(m, step.key);
    EXPECT_EQ(marked(m), step.root);
  }
  // The marked item is drawn as the pointer's item is: its row has the hot background.
  LayoutMenu(m);
  const RECT front = m->FindMenuItem(u"output_menu_front")->GetPos();
  EXPECT_EQ(UiDriver::PixelAt(m, 12, (front.top + front.bottom) / 2) & 0xFFFFFF, 0x163F47u);
  EXPECT_NE(UiDriver::PixelAt(m, 12, (front.top + front.bottom) / 2 - 30) & 0xFFFFFF, 0x163F47u);

  UiDriver::Key(m, VK_RIGHT);
  ASSERT_NE(m->GetSubMenu(), nullptr);
  EXPECT_EQ(marked(m->GetSubMenu()), u"output_menu_front_left");
  UiDriver::Key(m, VK_RIGHT);
  ASSERT_NE(m->GetSubMenu()->GetSubMenu(), nullptr);
  EXPECT_EQ(marked(m->GetSubMenu()->GetSubMenu()), u"output_menu_front_left_high_freq");
  UiDriver::Key(m, VK_DOWN);
  EXPECT_EQ(marked(m->GetSubMenu()->GetSubMenu()), u"output_menu_front_left_low_freq");
  // A window system leaves the activation with the first menu while sub-menus open (the
  // offscreen platform hands it to each window it shows).
  static_cast<QWidget*>(m->GetHost())->activateWindow();
  UiDriver::Pump();
  UiDriver::Key(m, VK_LEFT);  // back to the middle menu, its item still marked
  UiDriver::Pump();
  EXPECT_EQ(m->GetSubMenu()->GetSubMenu(), nullptr);
  EXPECT_EQ(marked(m->GetSubMenu()), u"output_menu_front_left");
  EXPECT_EQ(CMenuWnd::OpenMenus().size(), 2u);
  UiDriver::Key(m, VK_ESCAPE);  // closes the sub-menu only
  UiDriver::Pump();
  EXPECT_EQ(m->GetSubMenu(), nullptr);
  EXPECT_EQ(CMenuWnd::OpenMenus().size(), 1u);
  EXPECT_EQ(marked(m), u"output_menu_front");

  const LPARAM woofer = reinterpret_cast<LPARAM>(m->FindMenuItem(u"output_menu_front_left_low_freq"));
  UiDriver::Key(m, VK_RETURN);
  UiDriver::Key(m, VK_RETURN);
  UiDriver::Key(m, VK_DOWN);
  EXPECT_EQ(clicked.count, 0);
  UiDriver::Key(m, VK_RETURN);
  UiDriver::Pump();
  EXPECT_EQ(clicked.count, 1);
  EXPECT_EQ(clicked.name, u"output_menu_front_left_low_freq");
  EXPECT_EQ(clicked.item, woofer);
  EXPECT_TRUE(CMenuWnd::OpenMenus().empty());

  m = Open();
  UiDriver::Key(m, VK_DOWN);
  UiDriver::Key(m, VK_DOWN);
  UiDriver::Key(m, VK_RIGHT);  // a leaf has no sub-menu: nothing opens
  EXPECT_EQ(m->GetSubMenu(), nullptr);
  UiDriver::Key(m, VK_ESCAPE);
  EXPECT_TRUE(CMenuWnd::OpenMenus().empty());
  UiDriver::Pump();
  EXPECT_EQ(clicked.count, 1);
}

// The pointer takes the mark: an item the keys marked is no longer marked once the pointer
// enters another.
TEST_F(MenuTest, ThePointerTakesTheMarkFromTheKeys) {
  CMenuWnd* m = Open();
  UiDriver::Key(m, VK_DOWN);
  ASSERT_EQ(m->GetMarkedItem(), m->FindMenuItem(u"菜单"));
  UiDriver::Move(Item(m, u"option_item_about"), POINT{10, 10});
  EXPECT_EQ(m->GetMarkedItem(), m->FindMenuItem(u"option_item_about"));
  EXPECT_FALSE(m->FindMenuItem(u"菜单")->GetState() & UISTATE_HOT);
  UiDriver::Key(m, VK_DOWN);
  EXPECT_EQ(m->GetMarkedItem(), m->FindMenuItem(u"output_menu_front"));
}

TEST_F(MenuTest, LosingTheFocusToAnotherWindowClosesTheMenus) {
  CMenuWnd* m = Open();
  UiDriver::Move(Item(m, u"output_menu_front"), POINT{10, 10});
  // Focus moving into the sub-menu keeps everything open. (Activation is an event: it
  // settles before the focus-out that it causes.)
  static_cast<QWidget*>(m->GetSubMenu()->GetHost())->activateWindow();
  UiDriver::Pump();
  // The same message is sent twice in this test with opposite results. What differs is the active
  // window: the sub-menu here, the main window below.
  m->SendMessage(WM_KILLFOCUS, 0, 0);
  UiDriver::Pump();
  EXPECT_EQ(CMenuWnd::OpenMenus().size(), 2u);
  static_cast<QWidget*>(main->GetHost())->activateWindow();
  UiDriver::Pump();
  m->SendMessage(WM_KILLFOCUS, 0, 0);
  UiDriver::Pump();
  EXPECT_TRUE(CMenuWnd::OpenMenus().empty());
}

TEST_F(MenuTest, OpeningASecondMenuReplacesTheFirst) {
  CMenuWnd* first = Open();
  // The handle is saved because the next Open deletes the object, after which only the handle can
  // show that the window is gone.
  HWND firstWnd = first->GetHWND();
  CMenuWnd::DestroyMenu();
  Open(POINT{200, 50});  // deletes the first object
  UiDriver::Pump();
  EXPECT_FALSE(::IsWindow(firstWnd));
  EXPECT_EQ(CMenuWnd::OpenMenus().size(), 1u);
  // No DestroyMenu call comes first here: the destructor alone must take the menu out of the open
  // list.
  menu.reset();  // deleting an open menu destroys its window
  EXPECT_TRUE(CMenuWnd::OpenMenus().empty());
}

}  // namespace
}  // namespace tktest
