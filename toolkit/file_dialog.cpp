/*
 * Returns the path the user picks in a modal open or save dialog, or nothing on cancel. A queued
 * hook, if present, answers the request instead and no dialog appears. Hooks wait in a queue
 * guarded by a mutex; each serves one call, in the order pushed.
 */
#include "toolkit/file_dialog.h"

#include <QFileDialog>
#include <QStringList>
#include <deque>
#include <mutex>

#include "toolkit/host_widget.h"
#include "toolkit/window.h"
#include "toolkit/window_internal.h"

namespace DuiLib {

namespace {
std::mutex g_mu;
std::deque<detail::FileDialogHook> g_hooks;
QString Q(const CDuiString& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

void detail::PushFileDialogHook(FileDialogHook hook) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_hooks.push_back(std::move(hook));
}

std::optional<CDuiString> ShowFileDialog(const FileDialogOptions& o) {
  detail::FileDialogHook hook;
  {
    // The lock covers only taking the hook out. The hook runs after release, so it may push
    // another one without deadlock.
    std::lock_guard<std::mutex> lock(g_mu);
    if (!g_hooks.empty()) {
      hook = std::move(g_hooks.front());
      g_hooks.pop_front();
    }
  }
  if (hook) return hook(o);
  std::optional<CDuiString> result;
  // The lambda writes result by reference, so the return below relies on this call waiting until
  // the lambda has run.
  RunOnUiThread([&] {
    CWindowWnd* owner = CWindowWnd::FromHandle(o.owner);
    QFileDialog dlg(owner ? owner->GetHost() : nullptr, Q(o.title));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(o.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(o.save ? QFileDialog::AnyFile : (o.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    dlg.setDirectory(o.initialDir.empty() ? QDir::currentPath() : Q(o.initialDir));
    QStringList filters;
    // The pair "Docs" and "*.a;*.b" becomes "Docs (*.a *.b)", the form Qt parses.
    for (auto& [name, patterns] : o.filters) filters << Q(name) + " (" + Q(patterns).split(';').join(' ') + ")";
    if (!filters.isEmpty()) {
      dlg.setNameFilters(filters);
      // filterIndex 1 selects filters[0]; an index out of range selects nothing here.
      int i = o.filterIndex - 1;
      if (i >= 0 && i < filters.size()) dlg.selectNameFilter(filters[i]);
    }
    if (!o.defaultExt.empty()) dlg.setDefaultSuffix(Q(o.defaultExt));
    if (owner) owner->EnableWindow(false);
    int r = dlg.exec();
    if (owner) owner->EnableWindow(true);
    if (r == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
      QString f = dlg.selectedFiles().front();
      result = CDuiString(reinterpret_cast<const char16_t*>(f.utf16()), static_cast<size_t>(f.size()));
    }
  });
  return result;
}

}  // namespace DuiLib
