// The skin set-up of the start-up: the toolkit's resource settings, the encrypted skin
// archive held as the program resource "IDR_ZIPRES" of type "ZIPRES", its registry
// "xml\res.xml", and the connection of the language tables to the toolkit.
#pragma once

#include <string>

namespace DuiLib {
class IQueryControlText;
}

// The archive password, a build setting (defined by the generated skin sources).
std::string SkinArchivePassword();

// Resource type 4 (archive in memory), the resource folder beside the program, the
// archive from the program resource and its registry. A missing or empty resource is
// not reported here: the first window then fails to build its layout. Returns whether
// the registry was loaded.
bool InitResource();

// Lets the language tables read skin files through the toolkit, makes the toolkit
// resolve every shown text through them, and installs `hook` (may be null) as the
// query for keys the tables lack.
void ConnectLanguageTexts(DuiLib::IQueryControlText* hook);
