#include "toolkit/tooltip.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QToolTip>

#include "toolkit/control.h"
#include "toolkit/host_widget.h"
#include "toolkit/manager.h"
#include "toolkit/stock_theme.h"

namespace DuiLib {
namespace {

// Keeps its value when Qt hides the tip by itself, which is why CurrentToolTipText tests isVisible
// first.
CDuiString g_shown;

QString ToQt(const CDuiString& s) {
  return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

class ToolTipFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() != QEvent::ToolTip) return false;
    auto* host = dynamic_cast<HostWidget*>(obj);
    if (!host || !host->Manager()) return false;
    auto* help = static_cast<QHelpEvent*>(e);
    CControlUI* c = ToolTipControlAt(host->Manager(), POINT{help->pos().x(), help->pos().y()});
    const CDuiString text = c ? c->GetToolTip() : CDuiString();
    if (text.empty()) {
      g_shown.clear();
      QToolTip::hideText();
      e->ignore();
    } else {
      g_shown = text;
      UseSkinToolTipColours();
      const RECT& r = c->GetPos();
      QToolTip::showText(help->globalPos(), ToQt(text), host, QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    }
    return true;
  }
};

void InstallToolTips() {
  auto* app = QCoreApplication::instance();
  if (!app) return;
  auto* f = new ToolTipFilter();
  f->setParent(app);
  app->installEventFilter(f);
}
Q_COREAPP_STARTUP_FUNCTION(InstallToolTips)

}  // namespace

CControlUI* ToolTipControlAt(CPaintManagerUI* pm, POINT pt) {
  // The innermost control under the point that has a tooltip, or its nearest parent with one.
  for (CControlUI* c = pm ? pm->FindControl(pt) : nullptr; c; c = c->GetParent())
    if (!c->GetToolTip().empty()) return c;
  return nullptr;
}

CDuiString CurrentToolTipText() { return QToolTip::isVisible() ? g_shown : CDuiString(); }

}  // namespace DuiLib
