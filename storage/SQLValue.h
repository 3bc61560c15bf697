// SPDX-License-Identifier: Apache-2.0
// SQLValue: one column value of any type, as read by
// SQLiteStatement::getColumnValue or bound by SQLiteStatement::bindValue.
// Integers and floats are both carried as a double; blobs are carried as
// their text.
#ifndef KESTARINCONIME_STORAGE_SQLVALUE_H
#define KESTARINCONIME_STORAGE_SQLVALUE_H

#include "containers/myString.h"

namespace kestarinconime {

class SQLValue {
 public:
  // The types a value can have.
  enum {
    kNone = 0,    // SQL NULL, no row, or a column out of range
    kNumber = 1,  // m_number holds the value
    kText = 2,    // m_text holds the value
  };

  // No value (type 0).
  SQLValue() : m_type(kNone), m_number(0.0), m_text() {}
  // A number (type 1).
  explicit SQLValue(double number) : m_type(kNumber), m_number(number), m_text() {}
  // A copy of text (type 2).
  explicit SQLValue(const myString& text) : m_type(kText), m_number(0.0), m_text(text) {}
  // Copies the type, the number and the text.
  SQLValue(const SQLValue& other);
  SQLValue& operator=(const SQLValue& other);

  // The number; meaningless unless the type is 1.
  double number() const { return m_number; }
  // A new string holding a copy of the text; empty unless the type is 2.
  myString get_string() const { return m_text; }

  // Open to the storage layer, like the fields of the containers.
  int m_type;       // kNone, kNumber or kText
  double m_number;  // the value when m_type is kNumber
  myString m_text;  // the value when m_type is kText
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_STORAGE_SQLVALUE_H
