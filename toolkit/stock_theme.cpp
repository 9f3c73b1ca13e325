#include "toolkit/stock_theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QToolTip>
#include <QTranslator>

#include "toolkit/resources.h"

namespace DuiLib {
namespace {

class StockTranslator : public QTranslator {
 public:
  bool isEmpty() const override { return false; }
  QString translate(const char*, const char* sourceText, const char* = nullptr, int = -1) const override {
    if (!sourceText || !*sourceText) return {};
    const QString key = QStringLiteral("${qt:") + QString::fromUtf8(sourceText) + QStringLiteral("}");
    const std::u16string id(reinterpret_cast<const char16_t*>(key.utf16()), static_cast<size_t>(key.size()));
    const CDuiString text = CResourceManager::GetInstance()->GetText(id);
    if (text.empty() || text == id) return {};
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
  }
};

QColor Rgb(unsigned v) { return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }

}  // namespace

QPalette StockWindowPalette() {
  const QColor window = Rgb(0x1B1E24), panel = Rgb(0x252A33), field = Rgb(0x15181D), border = Rgb(0x343A46),
               text = Rgb(0xE4E7EB), dim = Rgb(0x9AA3AE), off = Rgb(0x5B6270), accent = Rgb(0x19B3C7);
  QPalette p;
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, field);
  p.setColor(QPalette::AlternateBase, panel);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::PlaceholderText, dim);
  p.setColor(QPalette::Button, panel);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, Qt::white);
  p.setColor(QPalette::Highlight, accent);
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, accent);
  p.setColor(QPalette::ToolTipBase, panel);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::Light, Rgb(0x3D4452));
  p.setColor(QPalette::Midlight, border);
  p.setColor(QPalette::Mid, border);
  p.setColor(QPalette::Dark, Rgb(0x111317));
  p.setColor(QPalette::Shadow, Rgb(0x0B0C0F));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, off);
  p.setColor(QPalette::Disabled, QPalette::Highlight, border);
  return p;
}

void UseSkinToolTipColours() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  const QPalette skin = StockWindowPalette();
  // A change of the platform's theme puts its own colours back: they are checked each time.
  if (QToolTip::palette().color(QPalette::ToolTipBase) == skin.color(QPalette::ToolTipBase) &&
      QApplication::palette("QTipLabel").color(QPalette::ToolTipBase) == skin.color(QPalette::ToolTipBase))
    return;
  QToolTip::setPalette(skin);
  QApplication::setPalette(skin, "QTipLabel");
}

void InstallStockTranslator() {
  static bool installed = false;
  auto* app = QCoreApplication::instance();
  if (installed || !app) return;
  installed = true;
  auto* t = new StockTranslator();
  t->setParent(app);
  QCoreApplication::installTranslator(t);
}

}  // namespace DuiLib
