// SPDX-License-Identifier: Apache-2.0
// The bridge's process-wide state: the table of open dictionaries behind
// the handles Java holds, and the context dictionaries they share. Nothing else of the library
// outlives a native call.
#ifndef KESTARINCONIME_JNI_BRIDGESTATE_H
#define KESTARINCONIME_JNI_BRIDGESTATE_H

#include <jni.h>

#include "jni/SharedContextDicts.h"
#include "platform/HandleTable.h"

namespace kestarinconime {

struct BridgeState {
  // Every open StaticWordDictionary, and the SharedContextDicts entry of
  // every open context handle, by handle.
  HandleTable dictionaries;
  // The context dictionaries behind the context handles, one per file.
  SharedContextDicts contexts;
};

// The one BridgeState of the process. Constant-initialised: no static
// initialiser runs when the library is loaded.
BridgeState& bridgeState();

// The dictionary of one native call: a Lease on its handle in the bridge's
// table, held until the native returns, so that calls on one handle run one
// at a time and a close waits for the call in progress. get() is null for a
// handle that is not an open dictionary of kind, and for one closed while
// the call waited for its turn.
template <typename Dictionary>
class DictionaryLease {
 public:
  DictionaryLease(jint handle, HandleTable::Kind kind)
      : m_lease(bridgeState().dictionaries, handle, kind) {}
  Dictionary* get() const { return static_cast<Dictionary*>(m_lease.object()); }

 private:
  HandleTable::Lease m_lease;
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_JNI_BRIDGESTATE_H
