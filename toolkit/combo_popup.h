// The combo's drop-down window (internal; the test driver picks items through it).
#pragma once

#include <QWidget>

#include "toolkit/list.h"

namespace DuiLib {

class CComboPopup : public QWidget {
 public:
  explicit CComboPopup(CComboUI* owner);
  ~CComboPopup() override;
  void Detach() { owner_ = nullptr; }
  // The rectangle of item i in the popup's coordinates (empty when hidden).
  QRect ItemRect(int i) const;
  int ItemAt(QPoint p) const;
  void Layout();
  // The height of all visible items, as laid out by the last Layout.
  int ContentHeight() const { return content_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void hideEvent(QHideEvent*) override;

 private:
  void Pick(int i);
  CComboUI* owner_;
  std::vector<QRect> rects_;
  int hot_ = -1;
  int scroll_ = 0;
  int content_ = 0;
  // A button went down while the drop-down was open. Until then a release belongs to the
  // click that opened it: an open popup gets all of the mouse, that release included.
  bool pressed_ = false;
};

}  // namespace DuiLib
