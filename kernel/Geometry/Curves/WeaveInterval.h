#pragma once
// The covered-interval record of a weave fibre: its two ends, the tool contact at each, and what the weave's
// repair writes (the cells the ends lie in and the loops through them). List operations here read and move
// only the ends with their contacts.

#include <cstdint>

#include "Geometry/Curves/CutterContact.h"

struct CWeaveInterval {
  float lo = 0.0f;
  float hi = 0.0f;
  CCutterContact loContact;
  CCutterContact hiContact;
  int32_t loCell = 0;
  int32_t hiCell = 0;
  int32_t loMark = -1;
  int32_t hiMark = -1;

  // Bit 31 of a contact's code word: the end is not a tool contact.
  static constexpr uint32_t kNoContact = 0x80000000u;

  // [a, b] with no contact at either end.
  static CWeaveInterval Plain(float a, float b) {
    CWeaveInterval i;
    i.lo = a;
    i.hi = b;
    i.loContact.code = kNoContact;
    i.hiContact.code = kNoContact;
    return i;
  }
};
