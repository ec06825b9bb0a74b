// The handles through which a PresentationOptions view binds to the options
// record of a Presentation (its ___init member takes one).
//
// A handle is a random, unguessable 31-bit number issued by a live
// Presentation and revoked when it is destroyed; it is looked up in a
// per-process table, so a value a client makes up (or one of a Presentation
// that is gone) is refused instead of being taken for a pointer.
#pragma once

#include <cstdint>

namespace sw::presentation {

class TPresentationAutoObject;

class TOptionsHandles {
 public:
  // A new handle (> 0, unique among live handles) for `owner`.
  static int32_t Issue(TPresentationAutoObject& owner);
  static void Revoke(int32_t handle);
  // The Presentation that issued `handle`, or null.
  static TPresentationAutoObject* Find(int32_t handle);
};

}  // namespace sw::presentation
