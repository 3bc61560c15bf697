// Native peers for the host stand-in of android.content.res.AssetManager:
// a real android::AssetManager (libandroidfw) with one package added.
//
// The Java class keeps the peer's address in an int, as the platform does on
// a 32-bit process. A 64-bit heap address does not fit, so each peer is
// built in a page of its own mapped with MAP_32BIT, which Linux places below
// 2 GiB; the address is then a positive int and the dictionary library reads
// it back unchanged.
#include <androidfw/AssetManager.h>
#include <jni.h>
#include <stdint.h>
#include <sys/mman.h>

#include <new>

namespace {

const size_t kPeerSize = sizeof(android::AssetManager);

// Returns a peer-sized mapping below 2 GiB, or null.
void* mapLowPage() {
  void* memory = mmap(nullptr, kPeerSize, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  if (reinterpret_cast<uintptr_t>(memory) > 0x7fffffffu) {
    munmap(memory, kPeerSize);
    return nullptr;
  }
  return memory;
}

// Destroys the peer at memory and unmaps its page.
void destroyPeer(android::AssetManager* manager) {
  manager->~AssetManager();
  munmap(manager, kPeerSize);
}

}  // namespace

// Creates a peer with the package at apkPath added. Returns its address as
// an int, or 0 when the path is null, memory is short or the package cannot
// be added.
extern "C" JNIEXPORT jint JNICALL Java_android_content_res_AssetManager_nativeCreate(
    JNIEnv* env, jclass /*cls*/, jstring apkPath) {
  if (apkPath == nullptr) return 0;
  const char* path = env->GetStringUTFChars(apkPath, nullptr);
  if (path == nullptr) return 0;
  void* memory = mapLowPage();
  if (memory == nullptr) {
    env->ReleaseStringUTFChars(apkPath, path);
    return 0;
  }
  android::AssetManager* manager = new (memory) android::AssetManager();
  int32_t cookie = 0;
  bool added = manager->addAssetPath(android::String8(path), &cookie);
  env->ReleaseStringUTFChars(apkPath, path);
  if (!added) {
    destroyPeer(manager);
    return 0;
  }
  return static_cast<jint>(reinterpret_cast<uintptr_t>(memory));
}

// Destroys the peer whose address is peer; 0 is ignored.
extern "C" JNIEXPORT void JNICALL Java_android_content_res_AssetManager_nativeDestroy(
    JNIEnv* /*env*/, jclass /*cls*/, jint peer) {
  if (peer == 0) return;
  destroyPeer(reinterpret_cast<android::AssetManager*>(
      static_cast<uintptr_t>(static_cast<uint32_t>(peer))));
}
