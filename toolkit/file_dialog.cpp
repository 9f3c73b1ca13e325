#include "toolkit/file_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <mutex>

#include "toolkit/host_widget.h"
#include "toolkit/stock_theme.h"
#include "toolkit/window.h"
#include "toolkit/window_internal.h"

namespace DuiLib {

namespace {
std::mutex g_mu;
std::deque<detail::FileDialogHook> g_hooks;
RunningFileDialogHook g_runningHook;

QString Q(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
CDuiString FromQt(const QString& s) {
  return CDuiString(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}
}  // namespace

void detail::PushFileDialogHook(FileDialogHook hook) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_hooks.push_back(std::move(hook));
}

void SetFileDialogHook(RunningFileDialogHook hook) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_runningHook = std::move(hook);
}

std::optional<CDuiString> ShowFileDialog(const FileDialogOptions& o, int* chosenFilter) {
  if (chosenFilter) *chosenFilter = o.filterIndex;
  detail::FileDialogHook hook;
  {
    std::lock_guard<std::mutex> lock(g_mu);
    if (!g_hooks.empty()) {
      hook = std::move(g_hooks.front());
      g_hooks.pop_front();
    }
  }
  if (hook) return hook(o);
  std::optional<CDuiString> result;
  RunOnUiThread([&] {
    CWindowWnd* owner = CWindowWnd::FromHandle(o.owner);
    // Qt's chooser in the skin's colours, its texts in the program's language.
    InstallStockTranslator();
    QFileDialog dlg(owner ? owner->GetHost() : nullptr, Q(o.title));
    dlg.setPalette(StockWindowPalette());
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // Filters are shown by their display text; the bracketed patterns stay hidden.
    dlg.setOption(QFileDialog::HideNameFilterDetails, true);
    dlg.setAcceptMode(o.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(o.save ? QFileDialog::AnyFile : (o.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    if (o.save && !o.confirmOverwrite) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setDirectory(o.initialDir.empty() ? QDir::currentPath() : Q(o.initialDir));
    QStringList filters;
    for (auto& [name, patterns] : o.filters)
      filters << Q(name) + QStringLiteral(" (") + Q(patterns).split(QLatin1Char(';')).join(QLatin1Char(' ')).trimmed() +
                     QStringLiteral(")");
    if (!filters.isEmpty()) {
      dlg.setNameFilters(filters);
      int i = o.filterIndex - 1;
      dlg.selectNameFilter(filters[i >= 0 && i < filters.size() ? i : 0]);
    }
    if (!o.defaultExt.empty()) dlg.setDefaultSuffix(Q(o.defaultExt));
    if (!o.initialFile.empty()) dlg.selectFile(Q(o.initialFile));
    QTimer::singleShot(0, &dlg, [&dlg] {
      RunningFileDialogHook running;
      {
        std::lock_guard<std::mutex> lock(g_mu);
        running = g_runningHook;
      }
      if (running) running(&dlg);
    });
    // exec() is application-modal, which keeps the owner from input. (Disabling the owner
    // window would disable the dialog too: it is the owner's child widget.)
    int r = dlg.exec();
    if (r == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
      result = FromQt(QDir::toNativeSeparators(QFileInfo(dlg.selectedFiles().front()).absoluteFilePath()));
      if (chosenFilter && !filters.isEmpty()) {
        // With the details hidden Qt may report the filter without its bracketed patterns.
        const QString sel = dlg.selectedNameFilter().trimmed();
        qsizetype idx = filters.indexOf(sel);
        for (qsizetype i = 0; idx < 0 && i < filters.size(); ++i)
          if (!sel.isEmpty() && filters[i].startsWith(sel)) idx = i;
        *chosenFilter = static_cast<int>(std::max<qsizetype>(idx, 0) + 1);
      }
    }
  });
  return result;
}

std::vector<std::pair<std::u16string, std::u16string>> ParseFileFilter(const char16_t* filter) {
  std::vector<std::pair<std::u16string, std::u16string>> out;
  if (!filter) return out;
  const char16_t* p = filter;
  while (*p) {
    std::u16string text(p);
    p += text.size() + 1;
    if (!*p) break;  // a display text without its pattern ends the list
    std::u16string pattern(p);
    p += pattern.size() + 1;
    out.emplace_back(std::move(text), std::move(pattern));
  }
  return out;
}

void TypeFileNameAndAccept(QFileDialog* dialog, const std::u16string& name) {
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (!edit) return;
  edit->setFocus();
  edit->selectAll();
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QCoreApplication::sendEvent(edit, &del);
  for (QChar c : Q(name)) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(edit, &press);
  }
  QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QCoreApplication::sendEvent(edit, &ret);
}

void CancelFileDialog(QFileDialog* dialog) {
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(dialog, &esc);
}

}  // namespace DuiLib

namespace {

thread_local DWORD t_lastError = 0;

size_t LengthIn(const char16_t* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}

BOOL RunCommonDialog(OPENFILENAMEW* ofn, bool save) {
  t_lastError = 0;
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
    t_lastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  DuiLib::FileDialogOptions o;
  o.owner = ofn->hwndOwner;
  o.save = save;
  if (ofn->lpstrTitle) o.title = ofn->lpstrTitle;
  for (auto& pair : DuiLib::ParseFileFilter(ofn->lpstrFilter)) o.filters.push_back(std::move(pair));
  o.filterIndex = ofn->nFilterIndex == 0 ? 1 : static_cast<int>(ofn->nFilterIndex);
  if (ofn->lpstrInitialDir) o.initialDir = ofn->lpstrInitialDir;
  if (ofn->lpstrDefExt) o.defaultExt = ofn->lpstrDefExt;
  o.mustExist = (ofn->Flags & OFN_FILEMUSTEXIST) != 0;
  o.confirmOverwrite = (ofn->Flags & OFN_OVERWRITEPROMPT) != 0;
  o.initialFile.assign(ofn->lpstrFile, LengthIn(ofn->lpstrFile, ofn->nMaxFile));
  int chosen = o.filterIndex;
  std::optional<DuiLib::CDuiString> path = DuiLib::ShowFileDialog(o, &chosen);
  if (!path) return FALSE;
  if ((ofn->Flags & OFN_PATHMUSTEXIST) && !QFileInfo(DuiLib::Q(*path)).absoluteDir().exists()) return FALSE;
  if (path->size() + 1 > ofn->nMaxFile) {
    t_lastError = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  std::copy(path->begin(), path->end(), ofn->lpstrFile);
  ofn->lpstrFile[path->size()] = 0;
  if (!o.filters.empty()) ofn->nFilterIndex = static_cast<DWORD>(chosen);
  return TRUE;
}

}  // namespace

BOOL GetOpenFileNameW(OPENFILENAMEW* ofn) { return RunCommonDialog(ofn, false); }
BOOL GetSaveFileNameW(OPENFILENAMEW* ofn) { return RunCommonDialog(ofn, true); }
DWORD CommDlgExtendedError() { return t_lastError; }
