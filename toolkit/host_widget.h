// The Qt widget behind one toolkit window (internal): turns Qt's paint, input, focus,
// timer and close events into the window's messages.
#pragma once

#include <QWidget>

#include "toolkit/uidefs.h"

namespace DuiLib {
class CWindowWnd;
class CPaintManagerUI;

class HostWidget : public QWidget {
 public:
  explicit HostWidget(CWindowWnd* wnd);
  ~HostWidget() override;
  CWindowWnd* Window() const { return wnd_; }
  void Detach() { wnd_ = nullptr; pm_ = nullptr; }
  void SetManager(CPaintManagerUI* pm) { pm_ = pm; }
  CPaintManagerUI* Manager() const { return pm_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void timerEvent(QTimerEvent* e) override;
  void changeEvent(QEvent* e) override;
  // A tip about to show takes the skin's colours.
  bool event(QEvent* e) override;
  bool focusNextPrevChild(bool) override { return false; }

 private:
  LRESULT Deliver(UINT msg, WPARAM wp, LPARAM lp);
  CWindowWnd* wnd_;
  CPaintManagerUI* pm_ = nullptr;
  int wheelRest_ = 0;  // angle delta not yet worth a step (high-resolution wheels, touchpads)
};

// Maps a Qt key code to a virtual-key code (0 when it has none).
WPARAM QtKeyToVk(int key);
int VkToQtKey(WPARAM vk);

}  // namespace DuiLib
