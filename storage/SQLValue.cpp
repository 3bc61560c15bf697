// SPDX-License-Identifier: Apache-2.0
// Copying column values.
#include "storage/SQLValue.h"

namespace kestarinconime {

SQLValue::SQLValue(const SQLValue& other)
    : m_type(other.m_type), m_number(other.m_number), m_text(other.m_text) {}

// The text is copied with myString's assignment, which reuses a block that is
// large enough; a value assigned to itself is left as it is.
SQLValue& SQLValue::operator=(const SQLValue& other) {
  m_type = other.m_type;
  m_number = other.m_number;
  m_text = other.m_text;
  return *this;
}

}  // namespace kestarinconime
