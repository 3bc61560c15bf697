// SPDX-License-Identifier: Apache-2.0
// TstItem<T>: what the ternary search tree keeps for each key, a copy of the
// key text and the value stored for it. Items compare through their keys,
// which is the order in which a balanced tree is built from them.
#ifndef KESTARINCONIME_CONTAINERS_TSTITEM_H
#define KESTARINCONIME_CONTAINERS_TSTITEM_H

#include "containers/myString.h"

template <typename T>
struct TstItem {
  // An empty key and a value-initialised value; Vector<TstItem<T>> builds
  // its slots this way.
  TstItem() : key(), value() {}
  // A copy of the zero-terminated key text and the value. The key has no
  // block when its copy could not be allocated (see myString).
  TstItem(const char* keyText, const T& v) : key(keyText), value(v) {}

  bool operator<(const TstItem& other) const { return key < other.key; }
  bool operator==(const TstItem& other) const { return key == other.key; }

  myString key;  // the full key, owned by the item
  T value;       // the value stored for the key
};

#endif  // KESTARINCONIME_CONTAINERS_TSTITEM_H
