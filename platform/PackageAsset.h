// Access to a file of the application package through the platform's
// native asset manager (Android's libandroidfw). The file is opened in
// buffer mode, so its whole contents come back as one read-only buffer that
// stays valid and unchanged until the asset is closed; for a file stored
// uncompressed in the package the buffer maps the file in place.
//
// The interface keeps the platform types opaque, so the callers need none
// of the platform's headers.
#ifndef KESTARINCONIME_PLATFORM_PACKAGEASSET_H
#define KESTARINCONIME_PLATFORM_PACKAGEASSET_H

#include <stdint.h>

namespace kestarinconime {

// Opens path through assetManager (an android::AssetManager*, not null) with
// openNonAsset in access mode 3. Returns the asset, or null when the package
// has no such file.
void* openPackageAsset(void* assetManager, const char* path);

// Returns the whole contents of asset (from openPackageAsset) as one buffer,
// or null, and stores its length in bytes in *length (0 with no buffer).
const void* packageAssetBuffer(void* asset, int64_t* length);

// Closes asset and frees the asset object. Null is ignored.
void closePackageAsset(void* asset);

}  // namespace kestarinconime

#endif  // KESTARINCONIME_PLATFORM_PACKAGEASSET_H
