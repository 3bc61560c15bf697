// The bridge's process-wide state: the table of open dictionaries behind
// the handles Java holds. Nothing else of the library outlives a native
// call.
#ifndef KESTARINCONIME_JNI_BRIDGESTATE_H
#define KESTARINCONIME_JNI_BRIDGESTATE_H

#include <jni.h>

#include "platform/HandleTable.h"

namespace kestarinconime {

struct BridgeState {
  // Every open StaticWordDictionary and ContextDict, by handle.
  HandleTable dictionaries;
};

// The one BridgeState of the process. Constant-initialised: no static
// initialiser runs when the library is loaded.
BridgeState& bridgeState();

}  // namespace kestarinconime

#endif  // KESTARINCONIME_JNI_BRIDGESTATE_H
