// SPDX-License-Identifier: Apache-2.0
// TstNode: one node of the ternary search tree, standing for one byte
// position of the stored keys. A node whose splitChar is 0 ends a key (a
// terminating node); its middle slot then holds the key's item index instead
// of a child pointer.
#ifndef KESTARINCONIME_CONTAINERS_TSTNODE_H
#define KESTARINCONIME_CONTAINERS_TSTNODE_H

#include <stdint.h>

struct TstNode {
  // A node for byte c with no children (for c 0: item index 0).
  explicit TstNode(unsigned char c)
      : splitChar(c), mark(0), loKid(nullptr), hiKid(nullptr), eqKid(nullptr) {}

  // Whether this node ends a key, so that the middle slot is an index.
  bool isTerminating() const { return splitChar == 0; }

  unsigned char splitChar;  // the key byte; 0 ends a key
  // A value the tree's owner may keep for the node's whole subtree (the
  // first-word index keeps the latest stamp and highest count there); 0
  // when made, never read or written by the tree. It lies in what would be
  // padding after splitChar, so a node stays four words long.
  uint32_t mark;
  TstNode* loKid;           // keys whose byte here is smaller
  TstNode* hiKid;           // keys whose byte here is greater
  union {
    TstNode* eqKid;  // the next byte position of keys with splitChar here
    int itemIndex;   // in a terminating node: the key's item, or -1
  };
};

#endif  // KESTARINCONIME_CONTAINERS_TSTNODE_H
