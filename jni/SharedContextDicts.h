// SPDX-License-Identifier: Apache-2.0
// SharedContextDicts: the context dictionaries open in the process, found by
// the identity (device and inode) of their database file, so that handles
// opened on one file share one dictionary: one tree, one count per pair, one
// writer of its rows. An app that opens a second handle before closing the
// first (a configuration change, a settings screen) then sees one
// dictionary through both. Each entry counts its references; the last
// release destroys the dictionary, which writes what it still holds.
//
// Calls on a shared dictionary are serialised by the entry's own mutex,
// whichever handle they come through. Handles opened with other multipliers,
// or on a path that names no file (its folder is missing), get a dictionary
// of their own.
#ifndef KESTARINCONIME_JNI_SHAREDCONTEXTDICTS_H
#define KESTARINCONIME_JNI_SHAREDCONTEXTDICTS_H

#include <mutex>

namespace kestarinconime {

class ContextDict;

class SharedContextDicts {
 public:
  // One open dictionary and what finds it.
  struct Entry {
    ContextDict* dict = nullptr;
    bool identified = false;  // device and inode known; only then shared
    unsigned long long device = 0;
    unsigned long long inode = 0;
    int typedLetterMultiplier = 0;
    int fullWordMultiplier = 0;
    int references = 0;  // under the table's mutex
    std::mutex call;     // held for the span of one call on dict
    Entry* next = nullptr;
  };

  // Empty; constant-initialised, so a process-wide table needs no static
  // initialiser.
  constexpr SharedContextDicts() {}
  SharedContextDicts(const SharedContextDicts&) = delete;
  SharedContextDicts& operator=(const SharedContextDicts&) = delete;

  // The entry of the dictionary open on the file at path with these
  // multipliers, with one more reference; when there is none, a new
  // dictionary loaded from path (initData). Null when a dictionary cannot
  // be allocated.
  Entry* acquire(const char* path, int typedLetterMultiplier, int fullWordMultiplier);
  // Drops one reference of entry (from acquire); the last one destroys the
  // dictionary and the entry, outside the table's lock.
  void release(Entry* entry);

 private:
  // The entry identified as (device, inode) with the multipliers, or null.
  // The caller holds m_mutex.
  Entry* find(unsigned long long device, unsigned long long inode, int typedLetterMultiplier,
              int fullWordMultiplier);

  std::mutex m_mutex;
  Entry* m_entries = nullptr;  // the identified entries, linked
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_JNI_SHAREDCONTEXTDICTS_H
