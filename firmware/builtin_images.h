// The images built into the program for the forced update: written from the program's
// resources into a private folder of the temporary folder, where the transfer reads them.
#pragma once

#include <string>

namespace fw {

// UTF-16 units a path field holds, terminator included.
constexpr std::size_t kPathUnits = 260;

struct PreparedImages {
  std::u16string folder;     // the private folder
  std::u16string mcuPath;    // <folder>/MCU_UPG.bin
  std::u16string flashPath;  // <folder>/FLASH_UPG.bin
};

// The temporary folder: $TMPDIR when it names an absolute path, else /tmp.
std::string TempRoot();

// Makes a private folder under TempRoot() (mkdtemp, mode 0700) and writes the resources
// "IDR_MCU_BIN" and "IDR_FLASH_BIN" of type "BIN" there, each into a new file (created
// exclusively, never through a link, mode 0600). 0 on success; otherwise the error code
// of the first failing step (MCU image 1..6, DSP flash image 7..12: not found, not
// loaded, empty, not locked, file not opened, fewer bytes written); on an error nothing
// is left behind. A folder whose paths do not fit a path field is refused with 5.
int WriteBuiltInImages(PreparedImages& out);

}  // namespace fw
