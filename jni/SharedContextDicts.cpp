// SPDX-License-Identifier: Apache-2.0
// The process's open context dictionaries, shared by file identity.
#include "jni/SharedContextDicts.h"

#include <sys/stat.h>

#include <new>

#include "context/ContextDict.h"

namespace kestarinconime {

namespace {

bool identify(const char* path, unsigned long long* device, unsigned long long* inode) {
  struct stat st;
  if (stat(path, &st) != 0) return false;
  *device = static_cast<unsigned long long>(st.st_dev);
  *inode = static_cast<unsigned long long>(st.st_ino);
  return true;
}

}  // namespace

SharedContextDicts::Entry* SharedContextDicts::find(unsigned long long device,
                                                    unsigned long long inode,
                                                    int typedLetterMultiplier,
                                                    int fullWordMultiplier) {
  for (Entry* e = m_entries; e != nullptr; e = e->next) {
    if (e->device == device && e->inode == inode &&
        e->typedLetterMultiplier == typedLetterMultiplier &&
        e->fullWordMultiplier == fullWordMultiplier) {
      return e;
    }
  }
  return nullptr;
}

// The load runs outside the table's lock (it may wait on a busy file), so
// two first opens of one file can race: the second to register finds the
// first and drops its own dictionary, which has learned nothing yet.
SharedContextDicts::Entry* SharedContextDicts::acquire(const char* path, int typedLetterMultiplier,
                                                       int fullWordMultiplier) {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  if (identify(path, &device, &inode)) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Entry* open = find(device, inode, typedLetterMultiplier, fullWordMultiplier);
    if (open != nullptr) {
      open->references++;
      return open;
    }
  }
  Entry* entry = new (std::nothrow) Entry();
  if (entry == nullptr) return nullptr;
  entry->dict = new (std::nothrow) ContextDict(typedLetterMultiplier, fullWordMultiplier);
  if (entry->dict == nullptr) {
    delete entry;
    return nullptr;
  }
  // A database that cannot be read gives an empty dictionary, which is still
  // a dictionary: the result of the load is not a failure of the open.
  entry->dict->initData(path);
  entry->typedLetterMultiplier = typedLetterMultiplier;
  entry->fullWordMultiplier = fullWordMultiplier;
  entry->references = 1;
  entry->identified = identify(path, &entry->device, &entry->inode);
  if (!entry->identified) return entry;
  Entry* open = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    open = find(entry->device, entry->inode, typedLetterMultiplier, fullWordMultiplier);
    if (open != nullptr) {
      open->references++;
    } else {
      entry->next = m_entries;
      m_entries = entry;
    }
  }
  if (open == nullptr) return entry;
  delete entry->dict;
  delete entry;
  return open;
}

void SharedContextDicts::release(Entry* entry) {
  if (entry == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (--entry->references > 0) return;
    for (Entry** link = &m_entries; *link != nullptr; link = &(*link)->next) {
      if (*link == entry) {
        *link = entry->next;
        break;
      }
    }
  }
  delete entry->dict;
  delete entry;
}

}  // namespace kestarinconime
