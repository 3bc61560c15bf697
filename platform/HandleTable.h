// SPDX-License-Identifier: Apache-2.0
// The table that turns the 32-bit handles Java keeps into the dictionary
// objects they stand for. Object addresses do not fit in a Java int on a
// 64-bit process, so the native bridge hands out table handles instead.
//
// Handles are positive ints issued from a counter: 0 is never a handle, and
// a closed handle is not issued again until about two billion further
// handles have been issued, so a stale handle held by Java finds nothing
// instead of reaching a newer dictionary. Each entry also carries a kind, so
// a main-dictionary handle passed to a context-dictionary native finds
// nothing either.
//
// Calls on one handle are serialised here: a native holds a Lease on its
// handle for the whole call, and a Lease waits for the one before it. A
// remove waits for the call in progress on the handle, and every call that
// was still waiting then finds nothing, so the caller of remove may destroy
// the object as soon as remove returns. Calls on different handles run side
// by side.
#ifndef KESTARINCONIME_PLATFORM_HANDLETABLE_H
#define KESTARINCONIME_PLATFORM_HANDLETABLE_H

#include <stdint.h>

#include <mutex>

namespace kestarinconime {

class HandleTable {
  struct Entry;

 public:
  // The object kinds the bridge keeps apart. 0 is not a kind.
  enum Kind { kMainDictionary = 1, kContextDictionary = 2, kTypingSession = 3 };

  // An empty table. Constant-initialised, so a process-wide table needs no
  // static initialiser; it allocates on the first add.
  constexpr HandleTable() {}
  ~HandleTable();
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // Enters object (not null) under kind and returns its new handle, a
  // positive int. Returns 0 when the table cannot grow; nothing changes then.
  int32_t add(void* object, int kind);

  // Returns the object entered under handle with that kind, or null when the
  // handle is 0, was never issued, was removed, or belongs to another kind.
  // The object is not held: it may be removed and destroyed by another
  // thread at any time; a call that uses it takes a Lease instead.
  void* find(int32_t handle, int kind);

  // Removes handle, waits until the Lease held on it (if any) is released,
  // and returns its object; Leases still waiting for the handle then get
  // null. Returns null and changes nothing in the cases where find returns
  // null. The caller then owns the object: nothing in the table touches it
  // again.
  void* remove(int32_t handle, int kind);

  // The right to use the object of one handle for the span of one call.
  // Constructing a Lease waits until no other Lease on the handle is held;
  // object() is then the handle's object, or null when the handle is 0, was
  // never issued, belongs to another kind, or was removed before the Lease
  // got its turn. A remove of the handle does not return the object before
  // the Lease is destroyed.
  class Lease {
   public:
    Lease(HandleTable& table, int32_t handle, int kind);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    void* object() const { return m_object; }

   private:
    HandleTable& m_table;
    Entry* m_entry = nullptr;
    void* m_object = nullptr;
  };

  // Number of live handles.
  int size();

 private:
  // The state of one handle, on the heap so that it outlives its slot while
  // a Lease or a remove still holds it.
  struct Entry {
    void* object = nullptr;
    int kind = 0;
    int holders = 0;       // Leases and removes referring to it; under the table's m_mutex
    bool removed = false;  // out of the slots; under the table's m_mutex
    bool closed = false;   // the object is the remover's; under call
    std::mutex call;       // held by the Lease of the call in progress
  };
  struct Slot {
    int32_t handle;  // 0 marks an empty slot
    Entry* entry;
  };

  int32_t nextHandle();
  int indexOf(int32_t handle) const;
  bool grow();
  void removeAt(int index);
  // The entry of handle with kind, counted as held by one more user, or
  // null. Takes the table lock.
  Entry* hold(int32_t handle, int kind);
  // Drops one user of entry; the last one of a removed entry deletes it.
  void drop(Entry* entry);
  static uint32_t home(int32_t handle, uint32_t mask);

  std::mutex m_mutex;
  Slot* m_slots = nullptr;  // open addressing, linear probing
  uint32_t m_capacity = 0;  // 0 or a power of two
  uint32_t m_count = 0;
  int32_t m_counter = 1;    // next candidate handle
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_PLATFORM_HANDLETABLE_H
