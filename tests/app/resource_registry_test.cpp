// The skin registry as the start-up loads it ("xml\res.xml" of the archive) and its rules.
#include <gtest/gtest.h>

#include "tests/app/ui_support.h"
#include "platform/wstr.h"
#include "toolkit/resources.h"

using namespace DuiLib;

namespace {

// Feeds inline XML and skin files to the resource registry and checks what can be looked up
// afterwards. Both tests share the one CResourceManager, and SetUpSkin does its work once per
// process, so ids loaded by one test remain for whatever runs later. New test ids must therefore
// differ from the skin's, since the first entry for an id wins.
TEST(ResourceRegistry, LeafEntriesOnlyNamesWithoutCaseFirstIdWins) {
  uitest::SetUpSkin();
  CResourceManager* r = CResourceManager::GetInstance();
  ASSERT_TRUE(r->LoadResource(
      u"<Res>"
      u"<Images><Image id='T_A' path='a.png'/><IMAGE ID='T_B' PATH='b.png'/><Image id='T_A' path='second.png'/></Images>"
      u"<Group><Deeper><xml Id='T_X' Path='x.xml'/></Deeper></Group>"
      u"<Xml id='T_PARENT' path='parent.xml'><Xml id='T_CHILD' path='child.xml'/></Xml>"
      u"<Image id='T_NOPATH'/><Image path='noid.png'/>"
      u"<Other id='T_O' path='o.png'/>"
      u"<Image id='T_SAME' path='image.png'/><Xml id='T_SAME' path='layout.xml'/>"
      u"</Res>"));
  // An empty string means the id was not found. T_PARENT is skipped because it has a child, while
  // the child itself registers. T_SAME resolves in both lookups because images and layouts are
  // kept apart. Ids are case-sensitive, so t_a misses T_A.
  struct Case {
    const char16_t* id;
    const char16_t* image;
    const char16_t* xml;
  } cases[] = {
      {u"T_A", u"a.png", u""},          {u"T_B", u"b.png", u""},          {u"T_X", u"", u"x.xml"},
      {u"T_PARENT", u"", u""},          {u"T_CHILD", u"", u"child.xml"},  {u"T_NOPATH", u"", u""},
      {u"T_O", u"", u""},               {u"T_SAME", u"image.png", u"layout.xml"}, {u"t_a", u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(r->GetImagePath(c.id), c.image) << wstr::WideToUtf8(c.id);
    EXPECT_EQ(r->GetXmlPath(c.id), c.xml) << wstr::WideToUtf8(c.id);
  }
  // A later registry does not replace an id that is already known.
  ASSERT_TRUE(r->LoadResource(u"<Res><Image id='T_A' path='later.png'/></Res>"));
  EXPECT_EQ(r->GetImagePath(u"T_A"), u"a.png");
  EXPECT_FALSE(r->LoadResource(u"<Res><Image id='broken'"));
  EXPECT_FALSE(r->LoadResource(u"xml/none.xml"));
}

TEST(ResourceRegistry, TheSkinsRegistryLoadsWithEitherSeparator) {
  uitest::SetUpSkin();  // loads "xml\res.xml"
  CResourceManager* r = CResourceManager::GetInstance();
  EXPECT_EQ(r->GetXmlPath(u"XML_MSG"), u"xml/msg.xml");
  EXPECT_EQ(r->GetXmlPath(u"XML_ABOUT"), u"xml/about.xml");
  EXPECT_EQ(r->GetImagePath(u"IMG_TICK"), u"right.png");
  // Loading a registry whose ids are already known still reports success.
  EXPECT_TRUE(r->LoadResource(u"xml/res.xml"));
  EXPECT_TRUE(LoadSkinFile(u"lan\\lan_en.xml"));
  EXPECT_TRUE(LoadSkinFile(u"lan/lan_cn.xml"));
}

}  // namespace
