// SPDX-License-Identifier: Apache-2.0
// A BinaryDictionary that declares none of the natives, for the test in
// which the library's registration of its natives must fail.
package com.kestarin.inputmethod.arabic;

public final class BinaryDictionary {
    private BinaryDictionary() {}
}
