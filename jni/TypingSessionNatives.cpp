// SPDX-License-Identifier: Apache-2.0
// Typing-session natives: marshalling between Java and TypingSession.
#include "jni/TypingSessionNatives.h"

#include <android/asset_manager.h>

#include <new>

#include "jni/ArgumentChecks.h"
#include "jni/BridgeState.h"
#include "jni/ImageAsset.h"
#include "jni/JavaArrayElements.h"
#include "jni/JavaStringChars.h"
#include "strip/TypingSession.h"

namespace kestarinconime {

namespace {

// A session with the asset that holds its image.
struct OpenSession {
  // The session reads its image in place from this asset's buffer, so the asset must stay open for
  // as long as session exists.
  AAsset* asset;
  TypingSession* session;
};

// The session of one native call, or null.
class SessionLease {
 public:
  // The kind must be the one openSessionNative adds the handle with and closeSessionNative removes
  // it with.
  explicit SessionLease(jint handle) : m_lease(handle, HandleTable::kTypingSession) {}
  TypingSession* get() const {
    // Each native keeps its SessionLease as a local until it returns, so the session pointer is
    // used only while the lease exists.
    OpenSession* open = m_lease.get();
    return open == nullptr ? nullptr : open->session;
  }

 private:
  DictionaryLease<OpenSession> m_lease;
};

// Copies an optional word (null with length 0 is none) into units, which
// holds kMaxNativeWordLength. False for a bad length or array.
bool copyWord(JNIEnv* env, jcharArray chars, jint length, jchar* units) {
  // This bound protects the fixed buffer behind units: a length of 256 fills it exactly, 257 is
  // refused.
  if (length < 0 || length > kMaxNativeWordLength) return false;
  // A null array with length 0 succeeds and leaves units unwritten, so the caller must pass the
  // length on with the buffer. Null with length 3 is refused.
  if (chars == nullptr) return length == 0;
  if (!arrayHolds(env, chars, length)) return false;
  if (length > 0) env->GetCharArrayRegion(chars, 0, length, units);
  return true;
}

}  // namespace

// Resources are taken one after another, and each failure gives back what was taken before it. The
// handle is issued last, once the session is open and ready for calls.
jint openSessionNative(JNIEnv* env, jobject /*self*/, jobject assetManager,
                       jstring dictionaryPath, jstring contextPath) {
  if (assetManager == nullptr || dictionaryPath == nullptr || contextPath == nullptr) return 0;
  AAssetManager* manager = nativeAssetManager(env, assetManager);
  if (manager == nullptr) return 0;
  JavaStringChars dictionaryChars(env, dictionaryPath);
  if (!dictionaryChars.ok()) return 0;
  JavaStringChars contextChars(env, contextPath);
  if (!contextChars.ok()) return 0;
  ImageAsset asset;
  // From here on the asset is open, so each later failure has to close it before returning 0.
  if (!openImageAsset(manager, dictionaryChars.get(), &asset)) return 0;
  OpenSession* open = new (std::nothrow) OpenSession;
  if (open == nullptr) {
    AAsset_close(asset.asset);
    return 0;
  }
  open->asset = asset.asset;
  open->session = new (std::nothrow) TypingSession(static_cast<const unsigned char*>(asset.image),
                                                   asset.length, StripWeights::fitted());
  // Both failures share one cleanup, since deleting a null session does nothing. The session goes
  // before the asset whose buffer it was built over.
  if (open->session == nullptr || !open->session->open(contextChars.get())) {
    delete open->session;
    delete open;
    AAsset_close(asset.asset);
    return 0;
  }
  jint handle = bridgeState().dictionaries.add(open, HandleTable::kTypingSession);
  // Without a handle nothing could reach or close this session later, so it is undone here and the
  // 0 is returned.
  if (handle == 0) {
    delete open->session;
    delete open;
    AAsset_close(asset.asset);
  }
  return handle;
}

void closeSessionNative(JNIEnv* /*env*/, jobject /*self*/, jint handle) {
  // Taking the handle out of the table comes first, so a second close of the same handle gets null
  // and deletes nothing twice.
  OpenSession* open = static_cast<OpenSession*>(
      bridgeState().dictionaries.remove(handle, HandleTable::kTypingSession));
  if (open == nullptr) return;
  // The session is destroyed while its image is still mapped by the open asset; closing the asset
  // first would leave it pointing at freed memory.
  delete open->session;
  AAsset_close(open->asset);
  delete open;
}

jint sessionKeyPressNative(JNIEnv* env, jobject /*self*/, jint handle, jintArray codes,
                           jint count) {
  SessionLease lease(handle);
  TypingSession* session = lease.get();
  // At least one code is required, because codes[0] is the key pressed. With the limit at 32, a
  // count of 33 is refused before the array is looked at.
  if (session == nullptr || count < 1 || count > kMaxNativeAlternatives ||
      !arrayHolds(env, codes, count))
    return 0;
  IntArrayElements elements(env, codes);
  if (!elements.ok()) return 0;
  int result = session->keyPress(reinterpret_cast<const int*>(elements.get()), count);
  // keyPress takes the codes as const, so there is nothing to copy back to Java.
  elements.release(JNI_ABORT);
  return result;
}

jint sessionDeleteBackwardNative(JNIEnv* /*env*/, jobject /*self*/, jint handle) {
  SessionLease lease(handle);
  TypingSession* session = lease.get();
  return session == nullptr ? 0 : session->deleteBackward();
}

jint sessionCommitWordNative(JNIEnv* env, jobject /*self*/, jint handle, jcharArray word,
                             jint length, jboolean sentenceEnd, jint recency) {
  SessionLease lease(handle);
  TypingSession* session = lease.get();
  // Unlike a key press, a length of 0 passes this check and reaches commitWord.
  if (session == nullptr || length < 0 || length > kMaxNativeWordLength ||
      !arrayHolds(env, word, length))
    return 0;
  CharArrayElements elements(env, word);
  if (!elements.ok()) return 0;
  int result = session->commitWord(reinterpret_cast<const unsigned short*>(elements.get()), length,
                                   sentenceEnd != JNI_FALSE, recency);
  elements.release(JNI_ABORT);
  return result;
}

jint sessionMoveCursorNative(JNIEnv* env, jobject /*self*/, jint handle,
                             jcharArray beforePrevious, jint beforePreviousLength,
                             jcharArray previous, jint previousLength, jcharArray typed,
                             jint typedLength) {
  SessionLease lease(handle);
  TypingSession* session = lease.get();
  if (session == nullptr) return 0;
  // Copied rather than pinned: any of the three may be null.
  jchar before[kMaxNativeWordLength], prev[kMaxNativeWordLength], letters[kMaxNativeWordLength];
  // All three words are copied before the session is touched, so a bad third word leaves the
  // cursor state as it was. The buffers are not cleared, and only the first length units of each
  // are meaningful.
  if (!copyWord(env, beforePrevious, beforePreviousLength, before) ||
      !copyWord(env, previous, previousLength, prev) ||
      !copyWord(env, typed, typedLength, letters))
    return 0;
  return session->moveCursor(reinterpret_cast<const unsigned short*>(before), beforePreviousLength,
                             reinterpret_cast<const unsigned short*>(prev), previousLength,
                             reinterpret_cast<const unsigned short*>(letters), typedLength);
}

jint sessionIdleNative(JNIEnv* /*env*/, jobject /*self*/, jint handle) {
  SessionLease lease(handle);
  TypingSession* session = lease.get();
  // A 0 can mean that nothing is left unwritten or that the handle is unknown, and the caller
  // cannot tell which.
  return session == nullptr ? 0 : session->idle();
}

jint sessionFlushNative(JNIEnv* /*env*/, jobject /*self*/, jint handle) {
  SessionLease lease(handle);
  TypingSession* session = lease.get();
  return session == nullptr ? 0 : session->flush();
}

jint sessionStripNative(JNIEnv* env, jobject /*self*/, jint handle, jcharArray outWords,
                        jintArray scores, jintArray sources, jint maxWordLength, jint maxWords) {
  SessionLease lease(handle);
  TypingSession* session = lease.get();
  // The size limits are tested before the product is formed, which keeps it at 127 * 256 = 32512
  // chars at most. A maxWords of 0 is accepted and places nothing.
  if (session == nullptr || maxWordLength < 1 || maxWordLength > kMaxNativeWordLength ||
      maxWords < 0 || maxWords > kMaxNativeWords || !arrayHolds(env, scores, maxWords) ||
      !arrayHolds(env, sources, maxWords) ||
      !arrayHolds(env, outWords, elementCount(maxWords, maxWordLength)))
    return 0;
  CharArrayElements words(env, outWords);
  if (!words.ok()) return 0;
  IntArrayElements scoreElements(env, scores);
  if (!scoreElements.ok()) return 0;
  IntArrayElements sourceElements(env, sources);
  if (!sourceElements.ok()) return 0;
  const SuggestionStrip& strip = session->strip();
  int placed = 0;
  // i walks the candidates and placed counts the filled slots, so a skipped word leaves no gap.
  // With maxWordLength 4 and words of 3, 6 and 4 letters, the second is skipped, the third lands
  // in slot 1 at offset 4, and 2 is returned.
  for (int i = 0; i < strip.candidateCount() && placed < maxWords; i++) {
    const StripCandidate& c = strip.candidate(i);
    if (c.length > maxWordLength) continue;
    jchar* slot = words.get() + static_cast<size_t>(placed) * static_cast<size_t>(maxWordLength);
    // The rest of the slot is zeroed so no letters of an earlier result remain. A word of exactly
    // maxWordLength letters fills its slot and has no terminating zero.
    for (int k = 0; k < maxWordLength; k++) slot[k] = k < c.length ? c.word[k] : 0;
    scoreElements.get()[placed] = c.score;
    sourceElements.get()[placed] = c.source;
    placed++;
  }
  // Mode 0 carries the results to Java. Entries from placed onward were not written by the loop,
  // so the caller should read only as many as the returned count.
  words.release(0);
  scoreElements.release(0);
  sourceElements.release(0);
  return placed;
}

jboolean sessionTypedIsStoredNative(JNIEnv* /*env*/, jobject /*self*/, jint handle) {
  SessionLease lease(handle);
  TypingSession* session = lease.get();
  // The null test guards the strip call, so an unknown handle yields JNI_FALSE.
  return session != nullptr && session->strip().typedIsStored() ? JNI_TRUE : JNI_FALSE;
}

}  // namespace kestarinconime
