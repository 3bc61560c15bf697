// SPDX-License-Identifier: Apache-2.0
// Vector<T>: the library's growable array. One element block from
// `new (std::nothrow) T[n]`, a count and a capacity. It carries the rows the
// SQLite layer reads, the word-pair items loaded from the database, the item
// list and match lists of the ternary search tree and the context search's
// patterns.
//
// It never throws. A block that cannot be made, or an access out of range, is
// written to the Android log with a line naming the operation, and the
// operation then goes on or returns as its comment says.
#ifndef KESTARINCONIME_CONTAINERS_VECTOR_H
#define KESTARINCONIME_CONTAINERS_VECTOR_H

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <type_traits>
#include <utility>

#include "platform/Assert.h"
#include "platform/Log.h"

template <typename T>
class Vector {
 public:
  // Empty, without a block; allocates nothing.
  Vector() : m_count(0), m_capacity(0), m_elements(nullptr) {}
  // A deep copy with the other's count and capacity, as operator= makes it.
  // Needed so that a vector can be returned by value without two vectors
  // owning one block.
  Vector(const Vector& other) : m_count(0), m_capacity(0), m_elements(nullptr) { *this = other; }
  // Takes the other's block; the other is left empty without a block.
  Vector(Vector&& other) noexcept
      : m_count(other.m_count), m_capacity(other.m_capacity), m_elements(other.m_elements) {
    other.m_count = 0;
    other.m_capacity = 0;
    other.m_elements = nullptr;
  }
  ~Vector() { clear(); }

  // Releases the block (when one is owned) and empties the vector. Safe to
  // call any number of times.
  void clear() {
    if (m_capacity != 0 && m_elements != nullptr) delete[] m_elements;
    m_capacity = 0;
    m_count = 0;
    m_elements = nullptr;
  }

  // Inserts value at index (index <= m_count; a larger index appends),
  // doubling the capacity when full (1, 2, 4, ...). When the larger block
  // cannot be made, logs "vector::insert1 Failed allocating %d bytes" and
  // leaves the vector as it was. value must not be an element of this vector.
  void insert(const T& value, unsigned int index);

  // Inserts n values at index, growing to 2 * capacity + n (exactly n from no
  // block). On failure logs "vector::insert2 Failed allocating %d bytes" and
  // leaves the vector as it was.
  void insert(const T* values, unsigned int n, unsigned int index);

  // Gives the vector a block of exactly n slots, cutting m_count to n when it
  // is larger; never raises m_count. On failure logs "vector::resize Failed
  // allocating %d bytes"; the old block stays, with the count already cut.
  void resize(unsigned int n);

  // Copies count, capacity and elements. On failure logs
  // "vector::assignOP:%d" with the capacity and leaves this vector empty
  // without a block.
  Vector& operator=(const Vector& other);

  // The element at index. For an index not below m_count, or with no block,
  // logs "vector::[]OP:[%d,%d]" (index, m_count) and still returns a usable
  // reference: the slot itself while the index is below the capacity,
  // otherwise a scratch element that belongs to no vector.
  T& operator[](unsigned int index) {
    if (m_elements == nullptr || index >= m_count) {
      kestarinconime::logError("vector::[]OP:[%d,%d]", static_cast<int>(index),
                               static_cast<int>(m_count));
      if (m_elements == nullptr || index >= m_capacity) return scratch();
    }
    return m_elements[index];
  }

  // The element block; logs "vector::getElements" and returns null when the
  // vector owns none.
  T* getElements() {
    if (m_elements == nullptr) kestarinconime::logError("vector::getElements");
    return m_elements;
  }

  // Sorts the m_count elements in place with qsort and compareElements (not
  // stable). Logs "vector::sort:%d" with m_count when there is no block.
  void sort();

  // qsort comparison through T's operator< and operator==: -1, 0 or 1.
  static int compareElements(const void* a, const void* b) {
    const T& left = *static_cast<const T*>(a);
    const T& right = *static_cast<const T*>(b);
    if (left < right) return -1;
    if (left == right) return 0;
    return 1;
  }

  // The fields are open to the rest of the library: users read m_count.
  unsigned int m_count;     // elements in use, at 0 .. m_count - 1
  unsigned int m_capacity;  // slots of the block; 0 = no block owned
  T* m_elements;            // the block, or null

 private:
  // A block of n default-constructed slots (plain types: uninitialised), or
  // null. bytes receives n * sizeof(T) clipped to int for the log line.
  static T* makeBlock(uint64_t n, int* bytes) {
    uint64_t total = n * sizeof(T);
    *bytes = total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(total);
    if (n == 0 || n > 0xFFFFFFFFu) return nullptr;
    return new (std::nothrow) T[static_cast<size_t>(n)];
  }

  // Copies n elements between distinct blocks: plain copies for trivially
  // copyable types, T's assignment otherwise.
  static void copyElements(T* to, const T* from, unsigned int n) {
    if (n == 0) return;
    if constexpr (std::is_trivially_copyable<T>::value) {
      memcpy(static_cast<void*>(to), static_cast<const void*>(from),
             static_cast<size_t>(n) * sizeof(T));
    } else {
      for (unsigned int i = 0; i < n; i++) to[i] = from[i];
    }
  }

  // Moves the current elements into block (of newCapacity slots) and makes
  // it the vector's block: plain copies for trivially copyable types;
  // otherwise each slot is built anew from the element by T's move
  // constructor (a copy for types without one), so that growing a vector of
  // strings hands their blocks over instead of copying them.
  void adopt(T* block, unsigned int newCapacity) {
    if constexpr (std::is_trivially_copyable<T>::value) {
      copyElements(block, m_elements, m_count);
    } else {
      for (unsigned int i = 0; i < m_count; i++) {
        block[i].~T();
        new (&block[i]) T(std::move(m_elements[i]));
      }
    }
    if (m_capacity != 0) delete[] m_elements;
    m_elements = block;
    m_capacity = newCapacity;
  }

  // What operator[] hands out for an index outside the block. No caller
  // passes one; it keeps such a fault from writing outside any block.
  static T& scratch() {
    static T element;
    element = T();
    return element;
  }
};

template <typename T>
void Vector<T>::insert(const T& value, unsigned int index) {
  KESTARIN_ASSERT(m_count <= m_capacity && (m_capacity == 0) == (m_elements == nullptr));
  if (index > m_count) index = m_count;
  if (m_count == m_capacity) {
    uint64_t newCapacity = m_capacity == 0 ? 1 : 2 * static_cast<uint64_t>(m_capacity);
    int bytes;
    T* block = makeBlock(newCapacity, &bytes);
    if (block == nullptr) {
      kestarinconime::logError("vector::insert1 Failed allocating %d bytes", bytes);
      return;
    }
    adopt(block, static_cast<unsigned int>(newCapacity));
  }
  // From the top down, so that nothing is overwritten before it has moved.
  for (T* slot = m_elements + m_count; slot != m_elements + index; slot--) *slot = *(slot - 1);
  m_elements[index] = value;
  m_count++;
}

template <typename T>
void Vector<T>::insert(const T* values, unsigned int n, unsigned int index) {
  if (n == 0 || values == nullptr) return;
  KESTARIN_ASSERT(m_count <= m_capacity && (m_capacity == 0) == (m_elements == nullptr));
  if (index > m_count) index = m_count;
  if (static_cast<uint64_t>(m_count) + n > m_capacity) {
    uint64_t newCapacity = m_capacity == 0 ? n : 2 * static_cast<uint64_t>(m_capacity) + n;
    int bytes;
    T* block = makeBlock(newCapacity, &bytes);
    if (block == nullptr) {
      kestarinconime::logError("vector::insert2 Failed allocating %d bytes", bytes);
      return;
    }
    adopt(block, static_cast<unsigned int>(newCapacity));
  }
  for (unsigned int i = m_count; i > index; i--) m_elements[i - 1 + n] = m_elements[i - 1];
  copyElements(m_elements + index, values, n);
  m_count += n;
}

template <typename T>
void Vector<T>::resize(unsigned int n) {
  if (n < m_count) m_count = n;
  if (n == 0) {
    // new T[0] would be a block that holds nothing while the capacity says
    // none is owned; giving the block back keeps the two in step.
    clear();
    return;
  }
  int bytes;
  T* block = makeBlock(n, &bytes);
  if (block == nullptr) {
    kestarinconime::logError("vector::resize Failed allocating %d bytes", bytes);
    return;
  }
  adopt(block, n);
}

template <typename T>
Vector<T>& Vector<T>::operator=(const Vector& other) {
  if (&other == this) return *this;
  clear();
  if (other.m_capacity == 0) {
    // The other owns no block, so its count is 0 as well.
    m_count = other.m_count;
    return *this;
  }
  int bytes;
  T* block = makeBlock(other.m_capacity, &bytes);
  if (block == nullptr) {
    kestarinconime::logError("vector::assignOP:%d", static_cast<int>(other.m_capacity));
    return *this;
  }
  copyElements(block, other.m_elements, other.m_count);
  m_elements = block;
  m_capacity = other.m_capacity;
  m_count = other.m_count;
  return *this;
}

template <typename T>
void Vector<T>::sort() {
  if (m_elements == nullptr) {
    kestarinconime::logError("vector::sort:%d", static_cast<int>(m_count));
    return;
  }
  // Elements are moved by qsort as plain bytes; the element types sorted in
  // this library (TstItem<int>, whose key is a myString) hold no pointer
  // into themselves, so a byte-wise move leaves them intact.
  qsort(static_cast<void*>(m_elements), m_count, sizeof(T), compareElements);
}

#endif  // KESTARINCONIME_CONTAINERS_VECTOR_H
