#include "toolkit/file_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <mutex>

#include "toolkit/host_widget.h"
#include "toolkit/window.h"

namespace {

thread_local DWORD t_lastError = 0;

std::mutex g_hookMu;
DuiLib::FileDialogHook g_hook;

QString ToQt(std::u16string_view s) { return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size())); }

size_t wstr_len(const char16_t* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}

std::u16string FromQt(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size())); }

// Runs one dialog on the UI thread; returns the chosen path or nothing.
bool RunDialog(OPENFILENAMEW* ofn, bool save, DWORD* error) {
  QWidget* owner = nullptr;
  if (DuiLib::CWindowWnd* w = DuiLib::CWindowWnd::FromHandle(ofn->hwndOwner)) owner = w->GetHost();

  QFileDialog dlg(owner);
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setOption(QFileDialog::HideNameFilterDetails, true);
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // A save dialog can always name a new file; "must exist" applies to opening.
  dlg.setFileMode(!save && (ofn->Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (save && !(ofn->Flags & OFN_OVERWRITEPROMPT)) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (ofn->lpstrTitle) dlg.setWindowTitle(ToQt(ofn->lpstrTitle));

  QStringList filters;
  for (const auto& [text, pattern] : DuiLib::ParseFileFilter(ofn->lpstrFilter)) {
    QString patterns = ToQt(pattern);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // The display text is shown as given; the patterns in the trailing brackets are
    // what Qt filters by (and hides from the list).
    filters << ToQt(text) + QStringLiteral(" (") + patterns.trimmed() + QStringLiteral(")");
  }
  if (!filters.isEmpty()) {
    dlg.setNameFilters(filters);
    const qsizetype index = ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= static_cast<DWORD>(filters.size())
                                ? static_cast<qsizetype>(ofn->nFilterIndex) - 1
                                : 0;
    dlg.selectNameFilter(filters[index]);
  }
  if (ofn->lpstrDefExt && *ofn->lpstrDefExt) dlg.setDefaultSuffix(ToQt(ofn->lpstrDefExt));
  dlg.setDirectory(ofn->lpstrInitialDir && *ofn->lpstrInitialDir ? ToQt(ofn->lpstrInitialDir) : QDir::currentPath());
  const std::u16string initial(ofn->lpstrFile, wstr_len(ofn->lpstrFile, ofn->nMaxFile));
  if (!initial.empty()) dlg.selectFile(ToQt(initial));

  QTimer::singleShot(0, &dlg, [&dlg] {
    DuiLib::FileDialogHook hook;
    {
      std::lock_guard lock(g_hookMu);
      hook = g_hook;
    }
    if (hook) hook(&dlg);
  });
  if (dlg.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dlg.selectedFiles();
  if (chosen.isEmpty()) return false;
  const QString path = QDir::toNativeSeparators(QFileInfo(chosen.first()).absoluteFilePath());
  if ((ofn->Flags & OFN_PATHMUSTEXIST) && !QFileInfo(path).absoluteDir().exists()) return false;
  const std::u16string out = FromQt(path);
  if (out.size() + 1 > ofn->nMaxFile) {
    *error = FNERR_BUFFERTOOSMALL;
    return false;
  }
  std::copy(out.begin(), out.end(), ofn->lpstrFile);
  ofn->lpstrFile[out.size()] = 0;
  if (!filters.isEmpty()) {
    // With the details hidden Qt may report the filter without its bracketed patterns.
    const QString sel = dlg.selectedNameFilter().trimmed();
    qsizetype idx = filters.indexOf(sel);
    for (qsizetype i = 0; idx < 0 && i < filters.size(); ++i)
      if (!sel.isEmpty() && filters[i].startsWith(sel)) idx = i;
    ofn->nFilterIndex = static_cast<DWORD>(std::max<qsizetype>(idx, 0) + 1);
  }
  return true;
}

BOOL Run(OPENFILENAMEW* ofn, bool save) {
  t_lastError = 0;
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
    t_lastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  bool ok = false;
  DWORD error = 0;
  DuiLib::RunOnUiThread([&] { ok = RunDialog(ofn, save, &error); });
  t_lastError = error;
  return ok ? TRUE : FALSE;
}

}  // namespace

BOOL GetOpenFileNameW(OPENFILENAMEW* ofn) { return Run(ofn, false); }
BOOL GetSaveFileNameW(OPENFILENAMEW* ofn) { return Run(ofn, true); }
DWORD CommDlgExtendedError() { return t_lastError; }

namespace DuiLib {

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

void SetFileDialogHook(FileDialogHook hook) {
  std::lock_guard lock(g_hookMu);
  g_hook = std::move(hook);
}

void TypeFileNameAndAccept(QFileDialog* dialog, const std::u16string& name) {
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (!edit) return;
  edit->setFocus();
  edit->selectAll();
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QCoreApplication::sendEvent(edit, &del);
  for (QChar c : ToQt(name)) {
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
