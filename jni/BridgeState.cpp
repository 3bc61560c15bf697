// SPDX-License-Identifier: Apache-2.0
// Storage of the bridge's process-wide state.
#include "jni/BridgeState.h"

namespace kestarinconime {

namespace {
BridgeState g_state;
}  // namespace

// Returns the process's BridgeState; it lives as long as the library.
BridgeState& bridgeState() { return g_state; }

}  // namespace kestarinconime
