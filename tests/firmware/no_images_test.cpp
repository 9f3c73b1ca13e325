// A build that embeds no firmware images (a product build without the vendor's folder):
// the forced update ends with "File prepare error. error code 1" and leaves nothing in
// the temporary folder.
#include <dirent.h>

#include "firmware/builtin_images.h"
#include "firmware/force_update_wnd.h"
#include "tests/firmware/ui_fixture.h"

using namespace DuiLib;

namespace {

class NoImages : public fwtest::UpdateWindows {};

TEST_F(NoImages, TheForcedUpdateReportsCode1) {
  setenv("TMPDIR", tmp_.dir().c_str(), 1);
  std::u16string shown;
  uitest::AnswerNextModal([](CWindowWnd* box) { uitest::Click(box, u"confirm_btn"); });
  uitest::AnswerNextModal([&](CWindowWnd* box) {
    shown = uitest::Text(box, u"MessageText");
    uitest::Click(box, u"confirm_btn");
  });
  EXPECT_EQ(fw::ForceUpdateFirmware(nullptr, ch_.get(), 15, 0), 0);
  unsetenv("TMPDIR");
  EXPECT_EQ(shown, u"File prepare error. error code 1");
  std::size_t entries = 0;
  if (DIR* d = opendir(tmp_.dir().c_str())) {
    while (dirent* e = readdir(d)) entries += e->d_name[0] != '.';
    closedir(d);
  }
  EXPECT_EQ(entries, 0u);
}

}  // namespace
