// Pictures of windows in tests: a window painted at a DPI step, checked against its layout
// size at that step and saved for looking at into the test's render folder.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QString>

#include <functional>

#include "tests/app/ui_support.h"

namespace testsupport {

// The folder pictures are saved into: the build's ZIVRA_RENDER_DIR of the test, else
// $ZIVRA_RENDER_DIR, else $TMPDIR, else /tmp. It exists once this returns.
inline QString RenderDir() {
#ifdef ZIVRA_RENDER_DIR
  QString dir = QStringLiteral(ZIVRA_RENDER_DIR);
#else
  QString dir = qEnvironmentVariable("ZIVRA_RENDER_DIR");
  if (dir.isEmpty()) dir = qEnvironmentVariable("TMPDIR");
  if (dir.isEmpty()) dir = QStringLiteral("/tmp");
#endif
  QDir().mkpath(dir);
  return dir;
}

inline QString RenderFile(const QString& file) { return RenderDir() + QLatin1Char('/') + file; }

// Sets the window's DPI to `dpi` (a ladder step of `percent`), lets `touch` act on the
// rescaled window, paints it and saves the picture as `file` in RenderDir(). With
// checkSize, the picture must have the window's layout size scaled by the step.
inline QImage RenderScaled(DuiLib::CWindowWnd* w, int dpi, int percent, const QString& file,
                           bool checkSize = true,
                           const std::function<void(DuiLib::CWindowWnd*)>& touch = {}) {
  DuiLib::CPaintManagerUI* pm = uitest::Manager(w);
  if (!pm) {
    ADD_FAILURE() << "no paint manager for " << file.toStdString();
    return {};
  }
  pm->SetDPI(dpi);
  QCoreApplication::processEvents();
  if (touch) touch(w);
  const SIZE layout = pm->GetInitSize();
  const QImage image = uitest::Render(w);
  EXPECT_FALSE(image.isNull()) << file.toStdString();
  if (image.isNull()) return image;
  if (checkSize) {
    EXPECT_EQ(image.width(), layout.cx * percent / 100) << file.toStdString();
    EXPECT_EQ(image.height(), layout.cy * percent / 100) << file.toStdString();
  }
  EXPECT_TRUE(image.save(RenderFile(file))) << file.toStdString();
  return image;
}

}  // namespace testsupport
