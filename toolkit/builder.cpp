/*
 * Builds a tree of controls from layout XML, given as markup or as the name of a skin file. Create
 * loads the document and passes window attributes, fonts and defaults to the manager before any
 * control is made, then starts ParseNodes. ParseNodes walks siblings and ParseOne makes one
 * control with its children; they call each other down the tree and share one Ctx. A control is
 * filled completely before it is added to its parent, and the first control made is what the
 * caller gets.
 */
#include "toolkit/builder.h"

#include <pugixml.hpp>

#include "platform/wstr.h"
#include "toolkit/container.h"
#include "toolkit/edit.h"
#include "toolkit/label.h"
#include "toolkit/list.h"
#include "toolkit/manager.h"
#include "toolkit/resources.h"
#include "toolkit/slider.h"
#include "toolkit/spinner.h"

namespace DuiLib {

// Looks the tag up without regard to case and returns a new control that the caller owns. Null
// means the tag is not built in, and ParseOne then asks the callback, so a callback cannot replace
// a built-in tag.
CControlUI* CDialogBuilder::CreateKnownControl(DuiStr tag) {
  using wstr::EqualsNoCase;
  struct Entry { const char16_t* name; CControlUI* (*make)(); };
  static const Entry table[] = {
      {u"Control", [] { return static_cast<CControlUI*>(new CControlUI); }},
      {u"Container", [] { return static_cast<CControlUI*>(new CContainerUI); }},
      {u"VerticalLayout", [] { return static_cast<CControlUI*>(new CVerticalLayoutUI); }},
      {u"HorizontalLayout", [] { return static_cast<CControlUI*>(new CHorizontalLayoutUI); }},
      {u"TabLayout", [] { return static_cast<CControlUI*>(new CTabLayoutUI); }},
      {u"Label", [] { return static_cast<CControlUI*>(new CLabelUI); }},
      {u"Text", [] { return static_cast<CControlUI*>(new CTextUI); }},
      {u"Button", [] { return static_cast<CControlUI*>(new CButtonUI); }},
      {u"Option", [] { return static_cast<CControlUI*>(new COptionUI); }},
      {u"CheckBox", [] { return static_cast<CControlUI*>(new CCheckBoxUI); }},
      {u"Edit", [] { return static_cast<CControlUI*>(new CEditUI); }},
      {u"Progress", [] { return static_cast<CControlUI*>(new CProgressUI); }},
      {u"Spinner", [] { return static_cast<CControlUI*>(new CSpinnerUI); }},
      {u"Slider", [] { return static_cast<CControlUI*>(new CSliderUI); }},
      {u"Combo", [] { return static_cast<CControlUI*>(new CComboUI); }},
      {u"List", [] { return static_cast<CControlUI*>(new CListUI); }},
      {u"ListHeader", [] { return static_cast<CControlUI*>(new CListHeaderUI); }},
      {u"ListHeaderItem", [] { return static_cast<CControlUI*>(new CListHeaderItemUI); }},
      {u"ListLabelElement", [] { return static_cast<CControlUI*>(new CListLabelElementUI); }},
      {u"ListContainerElement", [] { return static_cast<CControlUI*>(new CListContainerElementUI); }},
  };
  for (const Entry& e : table)
    if (EqualsNoCase(tag, e.name)) return e.make();
  return nullptr;
}

namespace {

// State of one Create call, passed by reference through the recursion. The callback, manager and
// error pointers may each be null and are tested before use; depth counts the Includes now open.
struct Ctx {
  IDialogBuilderCallback* cb;
  CPaintManagerUI* pm;
  CDuiString* error;
  int depth;
};

std::u16string W(const char* s) { return wstr::Utf8ToWide(s); }

bool LoadDoc(pugi::xml_document& doc, DuiStr xml) {
  // Only a text whose first character is < is taken as markup; anything else names a file.
  if (!xml.empty() && xml[0] == u'<') {
    std::string u8 = wstr::WideToUtf8(xml);
    // pugixml copies the buffer, so the temporary string may go once this returns.
    return bool(doc.load_buffer(u8.data(), u8.size()));
  }
  CDuiString path = CResourceManager::GetInstance()->GetXmlPath(xml);
  // A name the resource manager has no path for is tried as a path itself.
  if (path.empty()) path = CDuiString(xml);
  auto data = LoadSkinFile(path);
  if (!data) return false;
  return bool(doc.load_buffer(data->data(), data->size()));
}

// Handles Font and Default entries, which make no control. An Image entry counts as window level
// too, but nothing is done with it here.
void ParseWindowChild(const pugi::xml_node& n, CPaintManagerUI* pm) {
  std::u16string tag = W(n.name());
  if (wstr::EqualsNoCase(tag, u"Font")) {
    TFontInfo f;
    bool def = false;
    // A font without an id gets -1 and is dropped below, since only ids from 0 up are registered.
    f.id = n.attribute("id").empty() ? -1 : n.attribute("id").as_int();
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      std::u16string an = W(a.name()), av = W(a.value());
      if (an == u"name") f.sFontName = av;
      else if (an == u"size") f.iSize = attr::ToInt(av);
      else if (an == u"bold") f.bBold = attr::IsTrue(av);
      else if (an == u"underline") f.bUnderline = attr::IsTrue(av);
      else if (an == u"italic") f.bItalic = attr::IsTrue(av);
      else if (an == u"default") def = attr::IsTrue(av);
    }
    if (pm && f.id >= 0) pm->AddFont(f, def);
  } else if (wstr::EqualsNoCase(tag, u"Default")) {
    std::u16string name = W(n.attribute("name").value()), value = W(n.attribute("value").value());
    if (pm && !name.empty()) pm->AddDefaultAttributeList(name, value);
  }
}

bool IsWindowLevel(const std::u16string& tag) {
  return wstr::EqualsNoCase(tag, u"Font") || wstr::EqualsNoCase(tag, u"Default") || wstr::EqualsNoCase(tag, u"Image");
}

CControlUI* ParseNodes(const pugi::xml_node& first, CControlUI* parent, Ctx& ctx);

// Returns the control made for this node. Null is not always an error: window-level entries give
// it too.
CControlUI* ParseOne(const pugi::xml_node& n, CControlUI* parent, Ctx& ctx) {
  std::u16string tag = W(n.name());
  if (IsWindowLevel(tag)) {
    ParseWindowChild(n, ctx.pm);
    return nullptr;
  }
  if (wstr::EqualsNoCase(tag, u"Include")) {
    // <Include source="xml/part.xml" count="1"/>: the included layout's controls.
    std::u16string src = W(n.attribute("source").value());
    // A missing count means one copy; zero or less builds nothing.
    int count = n.attribute("count").empty() ? 1 : n.attribute("count").as_int();
    CControlUI* firstMade = nullptr;
    // Stops a layout that includes itself, directly or through others, from recursing without end.
    if (ctx.depth > 16) return nullptr;
    for (int i = 0; i < count; ++i) {
      pugi::xml_document doc;
      if (!LoadDoc(doc, src)) continue;
      ++ctx.depth;
      pugi::xml_node root = doc.document_element();
      CControlUI* made;
      if (wstr::EqualsNoCase(W(root.name()), u"Window")) {
        // Defaults and fonts go in before the included controls are built, so they apply even when
        // they stand after the controls in the file.
        for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
          if (c.type() == pugi::node_element && IsWindowLevel(W(c.name()))) ParseWindowChild(c, ctx.pm);
        // The included Window makes no control of its own; its children go straight to the
        // including parent.
        made = ParseNodes(root.first_child(), parent, ctx);
      } else {
        made = ParseNodes(root, parent, ctx);
      }
      --ctx.depth;
      if (!firstMade) firstMade = made;
    }
    return firstMade;
  }
  CControlUI* c = CDialogBuilder::CreateKnownControl(tag);
  if (!c && ctx.cb) c = ctx.cb->CreateControl(tag);
  // An unknown tag drops this node with everything below it, but its siblings are still built. The
  // error text is overwritten each time, so it names the last unknown tag.
  if (!c) {
    if (ctx.error) *ctx.error = u"unknown control: " + tag;
    return nullptr;
  }
  if (ctx.pm) {
    // The defaults for the tag go first, so that the node's own attributes, set next, override
    // them.
    CDuiString defaults = ctx.pm->GetDefaultAttributeList(tag);
    if (!defaults.empty()) c->ApplyAttributeList(defaults);
  }
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) c->SetAttribute(W(a.name()), W(a.value()));
  if (n.first_child()) ParseNodes(n.first_child(), c, ctx);
  if (parent) {
    auto* container = static_cast<CContainerUI*>(parent->GetInterface(u"IContainer"));
    // Adding fails when the parent is no container or refuses the control. Nobody else has taken c
    // then, so it is deleted here.
    if (!container || !container->Add(c)) {
      delete c;
      return nullptr;
    }
  }
  return c;
}

CControlUI* ParseNodes(const pugi::xml_node& first, CControlUI* parent, Ctx& ctx) {
  CControlUI* result = nullptr;
  for (pugi::xml_node n = first; n; n = n.next_sibling()) {
    // Comments and text between the tags are skipped.
    if (n.type() != pugi::node_element) continue;
    CControlUI* c = ParseOne(n, parent, ctx);
    if (c && !result) result = c;
    if (!parent && result) break;  // without a parent only the first tree is built
  }
  return result;
}

}  // namespace

// With a parent, all the top-level controls are added to it and the first is returned. Without
// one, the caller gets a single tree.
CControlUI* CDialogBuilder::Create(DuiStr xml, DuiStr type, IDialogBuilderCallback* pCallback,
                                   CPaintManagerUI* pManager, CControlUI* pParent) {
  (void)type;
  m_sError.clear();
  pugi::xml_document doc;
  if (!LoadDoc(doc, xml)) {
    m_sError = u"cannot load layout";
    return nullptr;
  }
  pugi::xml_node root = doc.document_element();
  if (!root) return nullptr;
  Ctx ctx{pCallback, pManager, &m_sError, 0};
  CControlUI* built;
  if (wstr::EqualsNoCase(W(root.name()), u"Window")) {
    if (pManager)
      for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute())
        pManager->SetWindowAttribute(W(a.name()), W(a.value()));
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element && IsWindowLevel(W(c.name()))) ParseWindowChild(c, pManager);
    pugi::xml_node firstControl;
    // Starts at the first real control; ParseNodes goes on to its siblings from there.
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element && !IsWindowLevel(W(c.name()))) { firstControl = c; break; }
    built = firstControl ? ParseNodes(firstControl, pParent, ctx) : nullptr;
  } else {
    built = ParseNodes(root, pParent, ctx);
  }
  // Only controls that joined an existing parent are set up with the manager here; a tree built
  // without a parent is returned as it is.
  if (built && pParent && pManager) pManager->InitControls(pParent, pParent->GetParent());
  return built;
}

}  // namespace DuiLib
