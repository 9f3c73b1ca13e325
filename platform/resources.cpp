/*
 * Keeps a process-wide table of named data blocks and offers it through Find and through the
 * Windows-shaped resource calls. Registration objects fill the table; a handle is simply the
 * address of an Entry, passed unchanged from FindResourceW through LoadResource to LockResource.
 */
#include "platform/resources.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/wstr.h"

namespace resources {
namespace {

struct Entry {
  std::u16string name, type;
  // Holds the registered pointer, not a copy, so the data must stay valid as long as lookups can
  // happen.
  Blob blob;
};

struct Table {
  std::mutex mu;
  std::vector<std::unique_ptr<Entry>> entries;  // entries never move: handles point at them
};

// Created on first use, so registrations work in whatever order static initialisers run.
Table& GetTable() {
  static Table* t = new Table();  // used from static initialisers; never destroyed
  return *t;
}

// The pointer is used after the lock is gone, which holds because entries are never changed or
// removed. Of duplicates, the first registered wins.
const Entry* FindEntry(std::u16string_view name, std::u16string_view type) {
  Table& t = GetTable();
  std::lock_guard lock(t.mu);
  for (const auto& e : t.entries)
    if (wstr::EqualsNoCase(e->name, name) && wstr::EqualsNoCase(e->type, type)) return e.get();
  return nullptr;
}

}  // namespace

std::optional<Blob> Find(std::u16string_view name, std::u16string_view type) {
  if (const Entry* e = FindEntry(name, type)) return e->blob;
  return std::nullopt;
}

Registration::Registration(const char16_t* name, const char16_t* type, const unsigned char* data, std::size_t size) {
  Table& t = GetTable();
  std::lock_guard lock(t.mu);
  t.entries.push_back(std::make_unique<Entry>(Entry{name, type, Blob{data, size}}));
}

}  // namespace resources

HRSRC FindResourceW(HMODULE, const char16_t* name, const char16_t* type) {
  if (!name || !type) return nullptr;
  return reinterpret_cast<HRSRC>(const_cast<resources::Entry*>(resources::FindEntry(name, type)));
}

HGLOBAL LoadResource(HMODULE, HRSRC res) { return res; }

std::uint32_t SizeofResource(HMODULE, HRSRC res) {
  if (!res) return 0;
  return static_cast<std::uint32_t>(reinterpret_cast<const resources::Entry*>(res)->blob.size);
}

void* LockResource(HGLOBAL mem) {
  if (!mem) return nullptr;
  return const_cast<unsigned char*>(static_cast<const resources::Entry*>(mem)->blob.data);
}
