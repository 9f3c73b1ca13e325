// Shared state of the resource source (internal to the toolkit).
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "toolkit/resources.h"

namespace DuiLib::res {

struct State {
  std::mutex mu;
  int type = UILIB_FILE;
  CDuiString resourcePath;
  std::unique_ptr<CSkinArchive> archive;
  std::vector<unsigned char> zipFileData;  // a ZIP file read from disk is kept here
};
State& GetState();
std::string NormalisePath(DuiStr path);

}  // namespace DuiLib::res
