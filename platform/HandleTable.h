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
#ifndef KESTARINCONIME_PLATFORM_HANDLETABLE_H
#define KESTARINCONIME_PLATFORM_HANDLETABLE_H

#include <stdint.h>

#include <mutex>

namespace kestarinconime {

class HandleTable {
 public:
  // The object kinds the bridge keeps apart. 0 is not a kind.
  enum Kind { kMainDictionary = 1, kContextDictionary = 2 };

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
  void* find(int32_t handle, int kind);

  // Removes handle and returns its object, or returns null and changes
  // nothing in the cases where find returns null. The caller then owns the
  // object.
  void* remove(int32_t handle, int kind);

  // Number of live handles.
  int size();

 private:
  struct Slot {
    int32_t handle;  // 0 marks an empty slot
    int kind;
    void* object;
  };

  int32_t nextHandle();
  int indexOf(int32_t handle) const;
  bool grow();
  void removeAt(int index);
  static uint32_t home(int32_t handle, uint32_t mask);

  std::mutex mutex_;
  Slot* slots_ = nullptr;  // open addressing, linear probing
  uint32_t capacity_ = 0;  // 0 or a power of two
  uint32_t count_ = 0;
  int32_t counter_ = 1;    // next candidate handle
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_PLATFORM_HANDLETABLE_H
