/*
 * Prepares the toolkit's skin source and routes text lookups through the language tables.
 * InitResource registers the in-memory archive and then loads the registry. ConnectLanguageTexts
 * installs callbacks on the shared LanguageTexts and CResourceManager instances.
 */
#include "app/shell/skin_setup.h"

#include <string>

#include "app/shell/language_texts.h"
#include "platform/resources.h"
#include "platform/wstr.h"
#include "toolkit/manager.h"
#include "toolkit/resources.h"

using namespace DuiLib;

bool InitResource() {
  CPaintManagerUI::SetResourceType(UILIB_ZIPRESOURCE);
  CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath() + u"skin/Quendalink_zivra/");
  HRSRC res = FindResourceW(static_cast<HMODULE>(CPaintManagerUI::GetResourceDll()), u"IDR_ZIPRES", u"ZIPRES");
  // Each early return leaves the resource type and path set but no archive registered by this
  // call.
  if (!res) return false;
  HGLOBAL mem = LoadResource(static_cast<HMODULE>(CPaintManagerUI::GetResourceDll()), res);
  if (!mem) return false;
  const std::uint32_t size = SizeofResource(static_cast<HMODULE>(CPaintManagerUI::GetResourceDll()), res);
  if (size == 0) return false;
  // The resource stays in memory for the life of the process; the toolkit reads the
  // archive from it until Term.
  CPaintManagerUI::SetResourceZip(LockResource(mem), size, wstr::AnsiToWide(SkinArchivePassword()));
  return CResourceManager::GetInstance()->LoadResource(u"xml\\res.xml");
}

void ConnectLanguageTexts(IQueryControlText* hook) {
  LanguageTexts& texts = LanguageTexts::Instance();
  // The bytes are copied into the caller's string; when the skin file can't be loaded, the string
  // is left untouched.
  texts.SetSkinReader([](std::u16string_view path, std::string* bytes) {
    auto data = LoadSkinFile(path);
    if (!data) return false;
    bytes->assign(reinterpret_cast<const char*>(data->data()), data->size());
    return true;
  });
  if (hook) {
    // The raw pointer is captured, so the hook must outlive its use here. The type is passed as
    // decimal text: 4 becomes "4".
    texts.SetQueryHook([hook](std::u16string_view key, int type, std::u16string* out) {
      const std::u16string typeText = wstr::Utf8ToWide(std::to_string(type));
      return hook->QueryControlText(key, typeText, *out);
    });
  } else {
    // Clears a hook set by an earlier call.
    texts.SetQueryHook(nullptr);
  }
  CResourceManager::GetInstance()->SetTextResolver(
      [](DuiStr id, int type) { return LanguageTexts::Instance().GetText(id, type); });
  CResourceManager::GetInstance()->SetTextQueryInterface(hook);
}
